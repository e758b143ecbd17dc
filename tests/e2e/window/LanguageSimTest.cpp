// The window in English against the controller simulator on 127.0.0.1, and the switch back to
// German through "Ansicht > Sprache": every tab, the menus and "Datenverkehr" show the chosen
// language at once, the choices stay as they were and not a byte goes to the controller.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ausgabe.h"
#include "Catalog.h"
#include "Language.h"
#include "MainWindowDriver.h"
#include "Manager.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "Traffic.h"
#include "TrafficModel.h"
#include "TrafficWindow.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "ValueTexts.h"
#include "WriteRequests.h"

using enum JobCode;

namespace {

constexpr int kSlave = 2;

class LanguageSimTest : public testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, {"--slave", QString::number(kSlave)}, error))
            << error.toStdString();
        ASSERT_TRUE(InstallLanguage(TLanguage::English));
        form = std::make_unique<TForm1>();
        choices = std::make_shared<QSettings>(folder.filePath("choices.ini"), QSettings::IniFormat);
        form->RememberChoicesIn(choices);
        form->showError = [this](const QString& message) { errors.push_back(message); };
        form->show();
        QApplication::setActiveWindow(form.get());
    }

    void TearDown() override
    {
        form.reset();
        InstallLanguage(TLanguage::German);
    }

    QString Text(const char* label) { return W<QLabel>(label)->text(); }
    QString ButtonText(const char* button) { return W<QAbstractButton>(button)->text(); }
    QString TabText(const char* tabs, int index) { return W<QTabWidget>(tabs)->tabText(index); }
    QString MenuTitle(const char* menu) { return W<QMenu>(menu)->title(); }
    QString EntryText(const char* action) { return W<QAction>(action)->text(); }

    // The TCP tab's way to the controller, read once: without the automatic refresh the
    // window sends nothing of its own afterwards.
    void Connect()
    {
        W<QTabWidget>("PageControl2")->setCurrentWidget(W("TabSheet4"));
        W<QCheckBox>("CheckBox1")->setChecked(false);
        W<QLineEdit>("Edit7")->setText("127.0.0.1");
        W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
        Click("SpeedButton12");
        ASSERT_EQ(Text("Label83"), "Connected!");
        Click("SpeedButton14");
        auto* devices = W<QListWidget>("ListBox1");
        ASSERT_TRUE(WaitFor([&] { return devices->count() > 0; }));
        devices->setCurrentRow(0);
        Click("ButtonUseDevice");
        ASSERT_TRUE(WaitFor([&] { return Text("Label54") == "A7C9" && !Text("Label19").isEmpty(); }));
        ASSERT_TRUE(WaitFor([&] { return Idle() && !W<QLineEdit>("Edit10")->text().isEmpty(); }));
    }

    // Switches through the menu entry and lets the posted change of language arrive.
    void Choose(const char* entry)
    {
        W<QAction>(entry)->trigger();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    TSimHarness sim;
    QTemporaryDir folder;
    std::shared_ptr<QSettings> choices;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

TEST_F(LanguageSimTest, EnglishWindowShowsEveryTabMenuAndTrafficInEnglishAndGermanComesBackExactly)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    W<QAction>("ActionTraffic")->trigger();
    TTrafficWindow* traffic = form->TrafficWindow();
    ASSERT_NE(traffic, nullptr);
    traffic->Refresh();
    W<QAction>("ActionTrend")->trigger();
    TTrendWindow* trend = form->TrendWindow();
    ASSERT_NE(trend, nullptr);
    auto* choiceList = trend->findChild<QListWidget*>("ChoiceList");
    ASSERT_GT(choiceList->count(), 1); // item 0 heads the group "Status"
    const QString firstRow
        = QString::fromUtf8(LabelOf(*CatalogRow(choiceList->item(1)->data(Qt::UserRole).toInt()), false))
              .remove(':')
              .trimmed();

    // ComboBox3 shows row 24's list. The table texts come out in the compiled English.
    const QString firstChoice = QString::fromUtf8(TextsOf(*CatalogRow(24), false)->texts[0]);
    const QString firstChoiceEnglish = QCoreApplication::translate("ValueTexts", firstChoice.toUtf8());
    const QString caption = QString::fromUtf8(VariantCaptions[0].standard);
    const QString captionEnglish = QCoreApplication::translate("Catalog", caption.toUtf8());
    const QString firstRowEnglish
        = QString::fromStdString(ShownLabel(*CatalogRow(choiceList->item(1)->data(Qt::UserRole).toInt()), false))
              .remove(':')
              .trimmed();
    for (const auto& [english, german] : {std::pair{firstChoiceEnglish, firstChoice},
             std::pair{captionEnglish, caption}, std::pair{firstRowEnglish, firstRow}})
        EXPECT_NE(english, german) << german.toStdString();
    struct Sample {
        std::function<QString()> shown;
        QString english;
        QString german;
    };
    const std::vector<Sample> samples = {
        {[&] { return TabText("PageControl1", 0); }, "Status", "Status"},
        {[&] { return TabText("PageControl1", 1); }, "Settings", "Einstellungen"},
        {[&] { return TabText("PageControl1", 2); }, "RS485 parameters", "RS485-Parameter"},
        {[&] { return Text("Label18"); }, "Fault state:", "Fehlerzustand:"},
        {[&] { return ButtonText("SpeedButton3"); }, "Reset fault", "Fehler zurücksetzen"},
        {[&] { return ButtonText("SpeedButton6"); }, "Apply changes", "Änderungen übernehmen"},
        {[&] { return ButtonText("CheckBox1"); }, "Refresh automatically", "Automatisch aktualisieren"},
        {[&] { return ButtonText("SpeedButton10"); }, "Apply", "Übernehmen"},
        {[&] { return ButtonText("SpeedButton12"); }, "3. Connect", "3. Verbinden"},
        {[&] { return ButtonText("SpeedButton14"); }, "4. Start scan", "4. Scan starten"},
        {[&] { return W<QComboBox>("ComboBox2")->itemText(2); }, "2: Even parity / 1 stop bit",
            "2: Grade Parität / 1 Stop-Bit"},
        {[&] { return Text("Label83"); }, "Connected!", "Vebunden!"},
        {[&] { return W<QLabel>("Label19")->toolTip().section('\n', 0, 0); }, "0: No fault", "0: Kein Fehler"},
        {[&] { return Text("Label19"); }, "CP-Control fault", "Fehler CP-Control"},
        {[&] { return W<QComboBox>("ComboBox3")->itemText(0); }, firstChoiceEnglish, firstChoice},
        {[&] { return Text("Label28"); }, captionEnglish, caption},
        {[&] { return MenuTitle("MenuDatei"); }, "File", "Datei"},
        {[&] { return MenuTitle("MenuAnsicht"); }, "View", "Ansicht"},
        {[&] { return MenuTitle("MenuSprache"); }, "Language", "Sprache"},
        {[&] { return EntryText("ActionTraffic"); }, "Traffic...", "Datenverkehr..."},
        {[&] { return EntryText("ActionLanguageEnglish"); }, "English", "English"},
        {[&] { return EntryText("ActionLanguageGerman"); }, "Deutsch", "Deutsch"},
        {[&] { return traffic->windowTitle(); }, "Traffic", "Datenverkehr"},
        {[&] { return traffic->findChild<QPushButton*>("PauseButton")->text(); }, "Pause", "Anhalten"},
        {[&] { return traffic->findChild<QPushButton*>("ListenButton")->text(); }, "Start listening",
            "Mithören starten"},
        {[&] { return traffic->Model().headerData(TTraffic::Meaning, Qt::Horizontal).toString(); }, "Meaning",
            "Bedeutung"},
        {[&] { return traffic->CountersText().section(':', 0, 0); }, "Requests", "Anfragen"},
        {[&] { return trend->windowTitle(); }, "Trend", "Verlauf"},
        {[&] { return trend->findChild<QPushButton*>("ShowAllButton")->text(); }, "Show all", "Alles zeigen"},
        {[&] { return choiceList->item(1)->text().remove(QStringLiteral("\u25AD ")); }, firstRowEnglish, firstRow},
        {[&] { return trend->findChild<QComboBox*>("SourceBox")->itemText(0); }, "Own connection", "Eigene Verbindung"},
    };
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].shown(), samples[i].english) << "sample " << i;
    EXPECT_TRUE(W<QAction>("ActionLanguageEnglish")->isChecked());

    auto* box = W<QComboBox>("ComboBox3");
    const int chosen = box->currentIndex();
    const int items = box->count();
    const QString current = W<QLineEdit>("Edit10")->text();
    ASSERT_GE(chosen, 0);
    const size_t requests = sim.Requests().size();

    Choose("ActionLanguageGerman");
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].shown(), samples[i].german) << "sample " << i;
    EXPECT_TRUE(W<QAction>("ActionLanguageGerman")->isChecked());
    EXPECT_FALSE(W<QAction>("ActionLanguageEnglish")->isChecked());
    EXPECT_EQ(choices->value("view/language").toString(), "de");
    EXPECT_EQ(box->currentIndex(), chosen);
    EXPECT_EQ(box->count(), items);
    EXPECT_EQ(W<QLineEdit>("Edit10")->text(), current);

    // Something typed and not yet written survives a switch, and the switch sends nothing.
    W<QLineEdit>("Edit10")->setText("23");
    emit W<QLineEdit>("Edit10")->textEdited("23");
    Choose("ActionLanguageEnglish");
    EXPECT_EQ(W<QLineEdit>("Edit10")->text(), "23");
    EXPECT_EQ(box->currentIndex(), chosen);
    EXPECT_EQ(Text("Label83"), "Connected!");
    EXPECT_EQ(choices->value("view/language").toString(), "en");
    // Nothing went out for the switches: the read asked for next is all that reaches the controller.
    EXPECT_TRUE(Idle());
    Click("SpeedButton5"); // "Auslesen"
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    const std::vector<SimRequest> after = sim.Requests();
    EXPECT_EQ(after.size(), requests + 3) << "identity, status and extended block of the read";
    EXPECT_TRUE(WritesAmong(after, requests).empty());
    EXPECT_TRUE(errors.empty());
}

} // namespace
