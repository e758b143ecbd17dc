// The real window offscreen with "Optionen > Verbindung über TCP > Modbus/TCP Security (TLS)...":
// the unchanged TCP tab reaches the simulator through socat's TLS with a client certificate, says
// why a handshake failed in the log, and connects as before once TLS is off again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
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
#include "SimHarness.h"
#include "TlsDialog.h"
#include "TlsFront.h"
#include "Unit1.h"

namespace {

constexpr int kEventMs = 20000;

class WindowTlsTest : public ::testing::Test, protected MainWindowDriver {
protected:
    static void SetUpTestSuite() { pki = new TTestPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(pki->Ok()) << pki->Error().toStdString();
        QString error;
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, {}, error)) << error.toStdString();
        ASSERT_TRUE(front.Start(*pki, QStringLiteral("TCP:127.0.0.1:%1").arg(sim.Port()), error))
            << error.toStdString();
    }
    QObject* Root() const override { return form.get(); }
    QString ChoicesPath() const { return dir.filePath(QStringLiteral("choices.ini")); }
    void OpenWindow()
    {
        form = std::make_unique<TForm1>();
        form->RememberChoicesIn(std::make_shared<QSettings>(ChoicesPath(), QSettings::IniFormat));
        form->showError = [this](const QString& message) { errors.push_back(message); };
        form->show();
        QApplication::setActiveWindow(form.get());
        W<QTabWidget>("PageControl2")->setCurrentWidget(W("TabSheet4"));
        W<QCheckBox>("CheckBox1")->setChecked(false);
    }
    // Chooses TLS (or not) and the client files in the dialog, as the technician does, and presses OK.
    void ChooseTls(bool on, const QString& cert, const QString& key)
    {
        W<QAction>("ActionTls")->trigger();
        auto* dialog = W<TTlsDialog>("TlsDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        dialog->findChild<QCheckBox*>(QStringLiteral("CheckBoxTls"))->setChecked(on);
        dialog->findChild<QLineEdit*>(QStringLiteral("EditTlsCa"))->setText(pki->Path(QStringLiteral("ca.crt")));
        dialog->findChild<QLineEdit*>(QStringLiteral("EditTlsCert"))->setText(cert);
        dialog->findChild<QLineEdit*>(QStringLiteral("EditTlsKey"))->setText(key);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("ButtonBoxTls"))->button(QDialogButtonBox::Ok)->click();
        EXPECT_FALSE(dialog->isVisible());
    }
    void ConnectTo(uint16_t port)
    {
        W<QLineEdit>("Edit7")->setText(QStringLiteral("127.0.0.1"));
        W<QLineEdit>("Edit15")->setText(QString::number(port));
        Click("SpeedButton12");
    }
    QString TcpState() const { return W<QLabel>("Label83")->text(); }

    static TTestPki* pki;
    QTemporaryDir dir;
    TSimHarness sim;
    TTlsFront front;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};
TTestPki* WindowTlsTest::pki = nullptr;

TEST_F(WindowTlsTest, ConnectsWithTlsScansAndReadsThenPlainAgain)
{
    OpenWindow();
    ASSERT_NO_FATAL_FAILURE(
        ChooseTls(true, pki->Path(QStringLiteral("service.crt")), pki->Path(QStringLiteral("service.key"))));
    ConnectTo(front.Port());
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_EQ(TcpState(), QStringLiteral("Verbunden (TLS)"));
    ASSERT_FALSE(LogLines().isEmpty());
    EXPECT_TRUE(LogLines().last().endsWith(
        QStringLiteral("Verbunden mit 127.0.0.1:%1: Modbus/TCP Security (TLS)").arg(front.Port())))
        << LogLines().last().toStdString();

    Click("SpeedButton14");
    auto* devices = W<QListWidget>("ListBox1");
    ASSERT_TRUE(WaitFor([&] { return devices->count() > 0; }, kEventMs)) << Status().toStdString();
    devices->setCurrentRow(0);
    Click("ButtonUseDevice");
    ASSERT_TRUE(WaitFor([&] { return W<QLabel>("Label54")->text() == QStringLiteral("A7C9") && Idle(); }, kEventMs))
        << Status().toStdString() << LogLines().join('\n').toStdString();

    // The files are there at the next start, TLS still chosen.
    Click("SpeedButton13");
    ASSERT_TRUE(WaitFor([&] { return TcpState() == QStringLiteral("Verbindung getrennt."); }, kEventMs));
    form.reset();
    OpenWindow();
    W<QAction>("ActionTls")->trigger();
    auto* dialog = W<TTlsDialog>("TlsDialog");
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("CheckBoxTls"))->isChecked());
    EXPECT_EQ(
        dialog->findChild<QLineEdit*>(QStringLiteral("EditTlsKey"))->text(), pki->Path(QStringLiteral("service.key")));
    dialog->reject();

    // TLS off: the tab connects to the simulator itself as it always did.
    ASSERT_NO_FATAL_FAILURE(ChooseTls(false, QString(), QString()));
    ConnectTo(sim.Port());
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(TcpState(), QStringLiteral("Vebunden!"));
}

TEST_F(WindowTlsTest, AsksForThePassphraseAndNeverKeepsIt)
{
    OpenWindow();
    int asks = 0;
    form->Tls().askPassphrase = [&asks](const QString&, QString& passphrase) {
        ++asks;
        passphrase = QStringLiteral("korvante-test");
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(
        ChooseTls(true, pki->Path(QStringLiteral("operate.crt")), pki->Path(QStringLiteral("secret.key"))));
    ConnectTo(front.Port());
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(TcpState(), QStringLiteral("Verbunden (TLS)"));
    EXPECT_EQ(asks, 1);
    form.reset(); // writes the choices out
    QFile kept(ChoicesPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray text = kept.readAll();
    EXPECT_TRUE(text.contains("secret.key")) << text.toStdString();
    EXPECT_FALSE(text.contains("korvante-test")) << text.toStdString();
}

TEST_F(WindowTlsTest, AFailedHandshakeShowsItsReasonInTheLog)
{
    OpenWindow();
    ASSERT_NO_FATAL_FAILURE(
        ChooseTls(true, pki->Path(QStringLiteral("expired.crt")), pki->Path(QStringLiteral("expired.key"))));
    ConnectTo(front.Port());
    const QString reason = QStringLiteral("TLS: Der Server lehnt das Zertifikat ab: abgelaufen.");
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors.front(), reason);
    ASSERT_FALSE(LogLines().isEmpty());
    EXPECT_TRUE(LogLines().last().endsWith(reason)) << LogLines().last().toStdString();
    EXPECT_NE(TcpState(), QStringLiteral("Verbunden (TLS)"));
    EXPECT_TRUE(sim.Requests().empty());
}

} // namespace
