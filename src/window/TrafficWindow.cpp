#include "TrafficWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "SaveFile.h"
#include "Traffic.h"
#include "TrafficDelegate.h"
#include "TrafficModel.h"

namespace {

constexpr int kRefreshMs = 500;
constexpr int kRowHeight = 18;
constexpr int kMaxSlave = 247;

struct ColumnWidth {
    int column;
    int width;
};

// Fixed widths: measuring contents would look at the rows, of which there may be 100,000.
constexpr ColumnWidth kColumnWidths[] = {
    {TTraffic::Time, 70},
    {TTraffic::WallTime, 95},
    {TTraffic::Direction, 60},
    {TTraffic::Slave, 40},
    {TTraffic::Function, 90},
    {TTraffic::Start, 45},
    {TTraffic::Quantity, 50},
    {TTraffic::Meaning, 210},
    {TTraffic::Outcome, 220},
    {TTraffic::ResponseTime, 110},
    {TTraffic::Link, 110},
};

QString Ms(double us)
{
    return QString::number(us / 1000.0, 'f', 1);
}

} // namespace

TTrafficWindow::TTrafficWindow(TTraffic& store, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , traffic(store)
    , model(new TTrafficModel(store, this))
{
    setObjectName(QStringLiteral("TrafficWindow"));
    setWindowTitle(QStringLiteral("Datenverkehr"));
    resize(1280, 600);

    filterBox = new QComboBox(this);
    filterBox->setObjectName(QStringLiteral("FilterBox"));
    filterBox->addItems({QStringLiteral("Alle Frames"), QStringLiteral("Nur Fehler"), QStringLiteral("Nur Slave:")});
    slaveBox = new QSpinBox(this);
    slaveBox->setObjectName(QStringLiteral("SlaveBox"));
    slaveBox->setRange(1, kMaxSlave);
    slaveBox->setValue(2);
    slaveBox->setEnabled(false);
    pauseButton = new QPushButton(QStringLiteral("Anhalten"), this);
    pauseButton->setObjectName(QStringLiteral("PauseButton"));
    pauseButton->setCheckable(true);
    pauseButton->setToolTip(QStringLiteral("Hält die Tabelle an; die Aufzeichnung läuft weiter."));
    auto* clearButton = new QPushButton(QStringLiteral("Leeren"), this);
    clearButton->setObjectName(QStringLiteral("ClearButton"));
    followBox = new QCheckBox(QStringLiteral("Automatisch mitlaufen"), this);
    followBox->setObjectName(QStringLiteral("FollowBox"));
    followBox->setChecked(true);
    auto* saveTextButton = new QPushButton(QStringLiteral("Als Text speichern..."), this);
    saveTextButton->setObjectName(QStringLiteral("SaveTextButton"));
    auto* saveCsvButton = new QPushButton(QStringLiteral("Als CSV speichern..."), this);
    saveCsvButton->setObjectName(QStringLiteral("SaveCsvButton"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Anzeigen:"), this));
    tools->addWidget(filterBox);
    tools->addWidget(slaveBox);
    tools->addSpacing(12);
    tools->addWidget(pauseButton);
    tools->addWidget(clearButton);
    tools->addWidget(followBox);
    tools->addStretch();
    tools->addWidget(saveTextButton);
    tools->addWidget(saveCsvButton);

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("TrafficTable"));
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->setAlternatingRowColors(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->horizontalHeader()->setStretchLastSection(true);
    for (const ColumnWidth& c : kColumnWidths)
        table->setColumnWidth(c.column, c.width);
    table->setItemDelegate(new TTrafficDelegate(TTraffic::kColumnCount, table));

    countersLabel = new QLabel(this);
    countersLabel->setObjectName(QStringLiteral("CountersLabel"));
    countersLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(table, 1);
    layout->addWidget(countersLabel);

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kRefreshMs);
    connect(refreshTimer, &QTimer::timeout, this, &TTrafficWindow::Refresh);
    connect(filterBox, &QComboBox::currentIndexChanged, this, &TTrafficWindow::FilterChanged);
    connect(slaveBox, &QSpinBox::valueChanged, this, &TTrafficWindow::FilterChanged);
    connect(pauseButton, &QPushButton::toggled, this, [this](bool paused) {
        if (!paused)
            Refresh();
    });
    connect(clearButton, &QPushButton::clicked, this, &TTrafficWindow::ClearClick);
    connect(saveTextButton, &QPushButton::clicked, this, &TTrafficWindow::SaveTextClick);
    connect(saveCsvButton, &QPushButton::clicked, this, &TTrafficWindow::SaveCsvClick);
    connect(followBox, &QCheckBox::toggled, this, [this](bool follow) {
        if (follow)
            table->scrollToBottom();
    });

    chooseSaveFile = SaveFileDialog(this);
    showError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    Refresh();
}

TTrafficWindow::~TTrafficWindow() = default;

// Hidden, the table fell behind the store; building it anew is quicker than removing and
// inserting up to a whole ring of rows.
void TTrafficWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (behind)
        model->Rebuild();
    behind = false;
    Refresh();
    if (followBox->isChecked())
        table->scrollToBottom();
    refreshTimer->start();
}

void TTrafficWindow::hideEvent(QHideEvent* event)
{
    refreshTimer->stop();
    behind = !event->spontaneous();
    QWidget::hideEvent(event);
}

void TTrafficWindow::Refresh()
{
    const int added = model->Sync(!pauseButton->isChecked());
    if (added > 0 && followBox->isChecked())
        table->scrollToBottom();
    countersLabel->setText(CountersText());
}

QString TTrafficWindow::CountersText() const
{
    const TrafficCounters& c = traffic.Counters();
    QString text = QStringLiteral("Anfragen: %1   Antworten OK: %2   CRC-Fehler: %3   Exceptions: %4   "
                                  "Zeitüberschreitungen: %5   Andere Fehler: %6")
                       .arg(c.Count(FrameOutcome::Sent))
                       .arg(c.Count(FrameOutcome::Ok))
                       .arg(c.Count(FrameOutcome::CrcError))
                       .arg(c.Count(FrameOutcome::Exception))
                       .arg(c.Count(FrameOutcome::TimedOut))
                       .arg(c.OtherErrors());
    if (c.timedAnswers > 0)
        text += QStringLiteral("   Antwortzeit min / Mittel / max: %1 / %2 / %3 ms")
                    .arg(Ms(static_cast<double>(c.minResponseUs)), Ms(c.MeanResponseUs()),
                        Ms(static_cast<double>(c.maxResponseUs)));
    text += QStringLiteral("\nFrames im Speicher: %1 von %2   Älteste verworfen: %3")
                .arg(traffic.Size())
                .arg(traffic.Capacity())
                .arg(traffic.Dropped());
    return text;
}

void TTrafficWindow::FilterChanged()
{
    const int choice = filterBox->currentIndex();
    slaveBox->setEnabled(choice == 2);
    const TTrafficModel::Filter filter = choice == 1 ? TTrafficModel::Filter::ErrorsOnly
        : choice == 2                                ? TTrafficModel::Filter::OneSlave
                                                     : TTrafficModel::Filter::All;
    model->SetFilter(filter, static_cast<uint8_t>(slaveBox->value()));
    if (followBox->isChecked())
        table->scrollToBottom();
}

void TTrafficWindow::ClearClick()
{
    traffic.Clear();
    Refresh();
}

void TTrafficWindow::SaveTextClick()
{
    QString path = QStringLiteral("datenverkehr.txt");
    if (chooseSaveFile(path, QStringLiteral("Textdateien (*.txt)")))
        SaveText(path);
}

void TTrafficWindow::SaveCsvClick()
{
    QString path = QStringLiteral("datenverkehr.csv");
    if (chooseSaveFile(path, QStringLiteral("CSV-Dateien (*.csv)")))
        SaveCsv(path);
}

bool TTrafficWindow::SaveText(const QString& path)
{
    return Save(path, traffic.ExportText(model->Sequences()));
}

bool TTrafficWindow::SaveCsv(const QString& path)
{
    return Save(path, traffic.ExportCsv(model->Sequences()));
}

bool TTrafficWindow::Save(const QString& path, const std::string& content)
{
    QString reason;
    if (SaveFile(path, QByteArray::fromStdString(content), reason))
        return true;
    showError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason));
    return false;
}
