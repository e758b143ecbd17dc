#include "TrafficWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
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
#include <filesystem>

#include "ListenBar.h"
#include "ModbusPdu.h"
#include "PcapWriter.h"
#include "SaveFile.h"
#include "SaveFileDialog.h"
#include "Trace.h"
#include "Traffic.h"
#include "TrafficDelegate.h"
#include "TrafficModel.h"

namespace {

constexpr int kRefreshMs = 500;
constexpr int kRowHeight = 18;
constexpr int kMaxSlave = kLastSlaveAddress;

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

constexpr uint16_t kUnknownClientPort = 49152; // the first dynamic port

// "192.168.1.5:40123" into an endpoint; a host name leaves the address at 0.0.0.0.
bool ParseEndpoint(const QString& text, TPcapWriter::Endpoint& endpoint)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint32_t port = colon < 0 ? 0 : text.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535)
        return false;
    endpoint.port = static_cast<uint16_t>(port);
    return TPcapWriter::ParseIpv4(text.left(colon).toStdString(), endpoint.address);
}

QString Ms(double us)
{
    return QString::number(us / 1000.0, 'f', 1);
}

} // namespace

TTrafficWindow::TTrafficWindow(TTrace& trace, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , traffic(trace.Traffic())
    , model(new TTrafficModel(traffic, this))
{
    setObjectName(QStringLiteral("TrafficWindow"));
    resize(1280, 600);

    filterBox = new QComboBox(this);
    filterBox->setObjectName(QStringLiteral("FilterBox"));
    filterBox->addItems({QString(), QString(), QString()});
    slaveBox = new QSpinBox(this);
    slaveBox->setObjectName(QStringLiteral("SlaveBox"));
    slaveBox->setRange(1, kMaxSlave);
    slaveBox->setValue(2);
    slaveBox->setEnabled(false);
    pauseButton = new QPushButton(this);
    pauseButton->setObjectName(QStringLiteral("PauseButton"));
    pauseButton->setCheckable(true);
    clearButton = new QPushButton(this);
    clearButton->setObjectName(QStringLiteral("ClearButton"));
    followBox = new QCheckBox(this);
    followBox->setObjectName(QStringLiteral("FollowBox"));
    followBox->setChecked(true);
    saveTextButton = new QPushButton(this);
    saveTextButton->setObjectName(QStringLiteral("SaveTextButton"));
    saveCsvButton = new QPushButton(this);
    saveCsvButton->setObjectName(QStringLiteral("SaveCsvButton"));
    savePcapButton = new QPushButton(this);
    savePcapButton->setObjectName(QStringLiteral("SavePcapButton"));
    listenBar = new TListenBar(trace, this);

    auto* tools = new QHBoxLayout;
    showLabel = new QLabel(this);
    tools->addWidget(showLabel);
    tools->addWidget(filterBox);
    tools->addWidget(slaveBox);
    tools->addSpacing(12);
    tools->addWidget(pauseButton);
    tools->addWidget(clearButton);
    tools->addWidget(followBox);
    tools->addStretch();
    tools->addWidget(saveTextButton);
    tools->addWidget(saveCsvButton);
    tools->addWidget(savePcapButton);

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
    layout->addWidget(listenBar);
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
    connect(savePcapButton, &QPushButton::clicked, this, &TTrafficWindow::SavePcapClick);
    connect(followBox, &QCheckBox::toggled, this, [this](bool follow) {
        if (follow)
            table->scrollToBottom();
    });

    chooseSaveFile = SaveFileDialog(this);
    showError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    showInformation = [this](const QString& message) { QMessageBox::information(this, windowTitle(), message); };
    listenBar->showError = [this](const QString& message) { showError(message); };
    tcpEndpoints = [](const std::string&, QString&, QString&) { return false; };
    Retranslate();
    Refresh();
}

TTrafficWindow::~TTrafficWindow() = default;

void TTrafficWindow::Retranslate()
{
    setWindowTitle(tr("Datenverkehr"));
    const QString filters[] = {tr("Alle Frames"), tr("Nur Fehler"), tr("Nur Slave:")};
    for (int i = 0; i < filterBox->count(); ++i)
        filterBox->setItemText(i, filters[i]);
    pauseButton->setText(tr("Anhalten"));
    pauseButton->setToolTip(tr("Hält die Tabelle an; die Aufzeichnung läuft weiter."));
    clearButton->setText(tr("Leeren"));
    followBox->setText(tr("Automatisch mitlaufen"));
    saveTextButton->setText(tr("Als Text speichern..."));
    saveCsvButton->setText(tr("Als CSV speichern..."));
    savePcapButton->setText(tr("Als pcap speichern..."));
    savePcapButton->setToolTip(tr("Mitschnitt der gezeigten Frames für Wireshark"));
    showLabel->setText(tr("Anzeigen:"));
    countersLabel->setText(CountersText());
}

void TTrafficWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        model->Retranslate();
    }
    QWidget::changeEvent(event);
}

// Hidden, the table fell behind the store; building it anew is quicker than removing and
// inserting up to a whole ring of rows.
void TTrafficWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (behind)
        model->Rebuild();
    if (!listenBar->IsListening())
        listenBar->RefreshPorts();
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
    QString text = tr("Anfragen: %1   Antworten OK: %2   CRC-Fehler: %3   Exceptions: %4   "
                      "Zeitüberschreitungen: %5   Andere Fehler: %6")
                       .arg(c.Count(FrameOutcome::Sent))
                       .arg(c.Count(FrameOutcome::Ok))
                       .arg(c.Count(FrameOutcome::CrcError))
                       .arg(c.Count(FrameOutcome::Exception))
                       .arg(c.Count(FrameOutcome::TimedOut))
                       .arg(c.OtherErrors());
    if (c.timedAnswers > 0)
        text += tr("   Antwortzeit min / Mittel / max: %1 / %2 / %3 ms")
                    .arg(Ms(static_cast<double>(c.minResponseUs)), Ms(c.MeanResponseUs()),
                        Ms(static_cast<double>(c.maxResponseUs)));
    text += tr("\nFrames im Speicher: %1 von %2   Älteste verworfen: %3")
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
    if (chooseSaveFile(path, tr("Textdateien (*.txt)")))
        SaveText(path);
}

void TTrafficWindow::SaveCsvClick()
{
    QString path = QStringLiteral("datenverkehr.csv");
    if (chooseSaveFile(path, tr("CSV-Dateien (*.csv)")))
        SaveCsv(path);
}

void TTrafficWindow::SavePcapClick()
{
    QString path = QStringLiteral("datenverkehr.pcap");
    if (chooseSaveFile(path, tr("pcap-Mitschnitte (*.pcap)")))
        SavePcap(path);
}

bool TTrafficWindow::SavePcap(const QString& path)
{
    std::vector<const TrafficEntry*> frames;
    for (uint64_t sequence : model->Sequences()) {
        const TrafficEntry* entry = traffic.At(sequence);
        if (entry != nullptr && !entry->bytes.empty())
            frames.push_back(entry);
    }
    if (frames.empty()) {
        showError(tr("Keine Frames mit Bytes zum Speichern."));
        return false;
    }
    // The newest frame decides the kind: it is what the user is looking at.
    const bool tcp = frames.back()->overTcp;
    TPcapWriter writer;
    if (!writer.Open(
            std::filesystem::path(path.toStdU16String()), tcp ? TPcapWriter::Kind::Tcp : TPcapWriter::Kind::Rtu)) {
        showError(
            tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, QString::fromStdString(writer.Error())));
        return false;
    }
    size_t left = 0;
    for (const TrafficEntry* entry : frames) {
        if (entry->overTcp != tcp) {
            ++left;
            continue;
        }
        const int64_t wallUs = traffic.WallTimeUs(*entry);
        if (!tcp) {
            writer.WriteRtu(wallUs, entry->bytes);
            continue;
        }
        QString local;
        QString peer;
        TPcapWriter::Endpoint client;
        TPcapWriter::Endpoint server;
        const std::string& link = traffic.LinkName(entry->link);
        if (!tcpEndpoints(link, local, peer) || !ParseEndpoint(local, client) || !ParseEndpoint(peer, server)) {
            // Without the connection's own ends, the link name's host and port stand in.
            ParseEndpoint(QString::fromStdString(link), server);
            client.address = {127, 0, 0, 1};
            client.port = kUnknownClientPort;
        }
        if (entry->direction == FrameDirection::Request)
            writer.WriteTcp(wallUs, client, server, entry->bytes);
        else
            writer.WriteTcp(wallUs, server, client, entry->bytes);
    }
    if (!writer.Close()) {
        showError(
            tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, QString::fromStdString(writer.Error())));
        return false;
    }
    if (left > 0)
        showInformation(tr("%1 Frames gespeichert; %2 Frames der anderen Verbindungsart (%3) sind nicht in "
                           "der Datei, weil ein Mitschnitt nur eine Art enthält.")
                            .arg(writer.Packets())
                            .arg(left)
                            .arg(tcp ? QStringLiteral("RTU") : QStringLiteral("TCP")));
    return true;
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
    showError(tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason));
    return false;
}

TTrafficWindow::State TTrafficWindow::SaveState() const
{
    return State{saveGeometry(), filterBox->currentIndex(), slaveBox->value()};
}

void TTrafficWindow::RestoreState(const State& state)
{
    restoreGeometry(state.geometry);
    if (state.slave && *state.slave >= slaveBox->minimum() && *state.slave <= slaveBox->maximum())
        slaveBox->setValue(*state.slave);
    if (state.filter && *state.filter >= 0 && *state.filter < filterBox->count())
        filterBox->setCurrentIndex(*state.filter);
}
