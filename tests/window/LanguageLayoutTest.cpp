// The window has a fixed geometry: in either language, every text the design, the menu-less
// client area and the value text tables put into a control must fit that control's width with
// the control's own font.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <set>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Catalog.h"
#include "FakeFtdiDriver.h"
#include "FakeTcpClient.h"
#include "Language.h"
#include "QtApplication.h"
#include "Unit1.h"
#include "ValueTexts.h"

namespace {

// A text that does not fit: the control, the text, its width and the width it has.
struct Clipped {
    std::string control;
    std::string text;
    int needed;
    int available;
};

QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The width of the widest line of `text`.
int TextWidth(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

class Clipping {
public:
    void Check(const QWidget* control, const QString& text, int available)
    {
        const int needed = TextWidth(QFontMetrics(control->font()), Plain(text));
        if (!text.isEmpty() && needed > available)
            found.push_back({control->objectName().toStdString(), text.toStdString(), needed, available});
    }

    void Label(const QLabel* label)
    {
        const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), 0);
        if (!label->wordWrap()) {
            Check(label, label->text(), area.width());
            return;
        }
        const QRect wrapped = QFontMetrics(label->font()).boundingRect(area, Qt::TextWordWrap, label->text());
        if (wrapped.height() > area.height())
            found.push_back(
                {label->objectName().toStdString(), label->text().toStdString(), wrapped.height(), area.height()});
    }

    void Button(const QAbstractButton* button)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The label is drawn inside the frame, next to the indicator of a check box or radio button.
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(button) != nullptr)
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(button) != nullptr)
            contents = QStyle::SE_RadioButtonContents;
        Check(button, button->text(), button->style()->subElementRect(contents, &option, button).width());
    }

    void Combo(const QComboBox* box, const QString& item)
    {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect field
            = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        Check(box, item, field.width());
    }

    void GroupTitle(const QGroupBox* group)
    {
        // The title sits on the frame with a gap at either end.
        const int gap = 2 * group->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, group);
        Check(group, group->title(), group->width() - gap);
    }

    void Tabs(const QTabWidget* tabs)
    {
        const QTabBar* bar = tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            const int frame = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            Check(bar, tabs->tabText(i), bar->tabRect(i).width() - frame);
            if (bar->tabRect(i).right() > tabs->width())
                found.push_back({tabs->objectName().toStdString(), tabs->tabText(i).toStdString(),
                    bar->tabRect(i).right(), tabs->width()});
        }
    }

    std::vector<Clipped> found;
};

// Every text of the client area and every value text a choice box can hold, on both variants.
std::vector<Clipped> ClippedTexts(TForm1& form)
{
    Clipping clipping;
    const QWidget* client = form.findChild<QWidget*>(QStringLiteral("ClientArea"));
    // Also the controls of the tabs not shown: only a control hidden itself is left out.
    for (const QLabel* label : client->findChildren<QLabel*>()) {
        if (!label->isHidden())
            clipping.Label(label);
    }
    for (const QAbstractButton* button : client->findChildren<QAbstractButton*>()) {
        if (!button->isHidden() && qobject_cast<const QTabBar*>(button->parentWidget()) == nullptr)
            clipping.Button(button);
    }
    for (const QGroupBox* group : client->findChildren<QGroupBox*>())
        clipping.GroupTitle(group);
    for (const QTabWidget* tabs : client->findChildren<QTabWidget*>())
        clipping.Tabs(tabs);
    std::set<const QComboBox*> bound;
    for (const ControlBindingName& binding : kBindings) {
        const auto* box = form.findChild<QComboBox*>(QString::fromLatin1(binding.control));
        if (box == nullptr)
            continue;
        bound.insert(box);
        const CatalogEntry& entry = *CatalogRow(binding.registerIndex);
        for (const bool basic : {false, true}) {
            const TextList* list = TextsOf(entry, basic);
            for (int32_t i = 0; list != nullptr && i < list->count; ++i)
                clipping.Combo(box, QString::fromStdString(ShownText(*list, i)));
        }
    }
    for (const QComboBox* box : client->findChildren<QComboBox*>()) {
        if (bound.count(box) == 0) {
            for (int i = 0; i < box->count(); ++i)
                clipping.Combo(box, box->itemText(i));
        }
    }
    return clipping.found;
}

std::string Describe(const std::vector<Clipped>& clipped)
{
    std::string text;
    for (const Clipped& c : clipped)
        text += c.control + " \"" + c.text + "\": " + std::to_string(c.needed) + " > " + std::to_string(c.available)
            + "\n";
    return text;
}

class LanguageLayoutTest : public testing::TestWithParam<TLanguage> {
protected:
    void TearDown() override { InstallLanguage(TLanguage::German); }

    FakeFtdiDriver driver;
    FakeTcpClient tcp;
};

TEST_P(LanguageLayoutTest, EveryTextFitsItsControl)
{
    ASSERT_TRUE(InstallLanguage(GetParam()));
    TForm1 form(&driver, &tcp);
    form.show();
    QApplication::processEvents();
    const std::vector<Clipped> clipped = ClippedTexts(form);
    EXPECT_TRUE(clipped.empty()) << Describe(clipped);
}

// The same after switching while the window is open, with the variant captions of both variants.
TEST_P(LanguageLayoutTest, EveryTextFitsAfterSwitchingAndOnBothVariants)
{
    const TLanguage other = GetParam() == TLanguage::German ? TLanguage::English : TLanguage::German;
    ASSERT_TRUE(InstallLanguage(other));
    TForm1 form(&driver, &tcp);
    form.show();
    ASSERT_TRUE(InstallLanguage(GetParam()));
    QApplication::processEvents();
    for (const bool basic : {false, true}) {
        if (basic)
            form.RelabelBasic();
        else
            form.RelabelStandard();
        const std::vector<Clipped> clipped = ClippedTexts(form);
        EXPECT_TRUE(clipped.empty()) << (basic ? "basic\n" : "standard\n") << Describe(clipped);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageLayoutTest, testing::Values(TLanguage::German, TLanguage::English),
    [](const testing::TestParamInfo<TLanguage>& info) {
        return info.param == TLanguage::German ? std::string("German") : std::string("English");
    });

} // namespace
