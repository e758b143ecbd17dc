// The real window of the Windows build with "Modbus/TCP Security (TLS)..." chosen, against a
// controller simulator behind a TLS server that the calling script runs: KMM_TEST_TLS_PORT names
// its port on 127.0.0.1, KMM_TEST_PKI the folder of make-test-pki.sh's files (a Windows path).
// Skipped where they are not set.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "MainWindowDriver.h"
#include "QtApplication.h"
#include "TlsDialog.h"
#include "Unit1.h"

namespace {

constexpr int kEventMs = 60000;

class WindowTlsWineTest : public testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        port = qEnvironmentVariable("KMM_TEST_TLS_PORT");
        pki = qEnvironmentVariable("KMM_TEST_PKI");
        if (port.isEmpty() || pki.isEmpty())
            GTEST_SKIP() << "needs KMM_TEST_TLS_PORT (a simulator behind TLS) and KMM_TEST_PKI";
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TForm1>();
        form->RememberChoicesIn(
            std::make_shared<QSettings>(dir.filePath(QStringLiteral("choices.ini")), QSettings::IniFormat));
        form->showError = [this](const QString& message) { errors.push_back(message); };
        form->show();
        QApplication::setActiveWindow(form.get());
        W<QTabWidget>("PageControl2")->setCurrentWidget(W("TabSheet4"));
        W<QCheckBox>("CheckBox1")->setChecked(false);
    }

    QString File(const QString& name) const { return QDir(pki).filePath(name); }

    // The dialog filled in as the technician does: TLS on, the CA and the client's files, OK.
    void ChooseTls(const QString& client)
    {
        W<QAction>("ActionTls")->trigger();
        auto* dialog = W<TTlsDialog>("TlsDialog");
        ASSERT_TRUE(dialog->isVisible());
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBoxTls"))->setChecked(true);
        dialog->findChild<QLineEdit*>(QStringLiteral("EditTlsCa"))->setText(File(QStringLiteral("ca.crt")));
        dialog->findChild<QLineEdit*>(QStringLiteral("EditTlsCert"))->setText(File(client + QStringLiteral(".crt")));
        dialog->findChild<QLineEdit*>(QStringLiteral("EditTlsKey"))->setText(File(client + QStringLiteral(".key")));
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("ButtonBoxTls"))->button(QDialogButtonBox::Ok)->click();
        // Wine without a display leaves a closed top-level window shown: that OK took the choice counts.
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }

    // "3. Verbinden" on the TCP tab to the TLS server.
    void Connect()
    {
        W<QLineEdit>("Edit7")->setText(QStringLiteral("127.0.0.1"));
        W<QLineEdit>("Edit15")->setText(port);
        Click("SpeedButton12");
    }

    QString TcpState() const { return W<QLabel>("Label83")->text(); }
    std::string Log() const { return LogLines().join('\n').toStdString(); }

    QString port;
    QString pki;
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

TEST_F(WindowTlsWineTest, ConnectsWithAClientCertificateAndReadsTheController)
{
    ASSERT_NO_FATAL_FAILURE(ChooseTls(QStringLiteral("service")));
    Connect();
    ASSERT_TRUE(WaitFor([&] { return TcpState() == QStringLiteral("Verbunden (TLS)") || !errors.empty(); }, kEventMs))
        << Log();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString() << "\n" << Log();
    EXPECT_EQ(TcpState(), QStringLiteral("Verbunden (TLS)"));

    // "4. Scannen" and the controller found in use: its identification read through TLS.
    Click("SpeedButton14");
    auto* devices = W<QListWidget>("ListBox1");
    ASSERT_TRUE(WaitFor([&] { return devices->count() > 0; }, kEventMs)) << Status().toStdString() << "\n" << Log();
    EXPECT_EQ(devices->item(0)->text(), QStringLiteral("2"));
    devices->setCurrentRow(0);
    Click("ButtonUseDevice");
    ASSERT_TRUE(WaitFor([&] { return W<QLabel>("Label54")->text() == QStringLiteral("A7C9") && Idle(); }, kEventMs))
        << Status().toStdString() << "\n"
        << Log();
    EXPECT_EQ(W<QLabel>("Label59")->text(), QByteArray("EVA-SIM-00000002").toHex().toUpper());
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

TEST_F(WindowTlsWineTest, AnExpiredCertificateShowsTheHandshakesReasonInTheLog)
{
    ASSERT_NO_FATAL_FAILURE(ChooseTls(QStringLiteral("expired")));
    Connect();
    ASSERT_TRUE(WaitFor([&] { return !errors.empty(); }, kEventMs)) << Log();
    const QString reason = QStringLiteral("TLS: Der Server lehnt das Zertifikat ab: abgelaufen.");
    EXPECT_EQ(errors.front(), reason);
    ASSERT_FALSE(LogLines().isEmpty());
    EXPECT_TRUE(LogLines().last().endsWith(reason)) << Log();
    EXPECT_NE(TcpState(), QStringLiteral("Verbunden (TLS)"));
}

} // namespace
