#include "ListenBar.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "Clock.h"
#include "LineSettings.h"
#include "Listener.h"
#include "SerialListenPort.h"
#include "TcpListenPort.h"
#include "Trace.h"

namespace {

constexpr int kPollMs = 10;
constexpr int kPollsPerState = 25; // the counters line is renewed four times a second

// Counted from the first call, as a listening session counts its frames.
int64_t MonotonicMicros()
{
    static const int64_t startUs = SteadyClockMicros();
    return SteadyClockMicros() - startUs;
}

} // namespace

TListenBar::TListenBar(TTrace& heardTrace, QWidget* parent)
    : QWidget(parent)
    , trace(heardTrace)
{
    setObjectName(QStringLiteral("ListenBar"));
    portBox = new QComboBox(this);
    portBox->setObjectName(QStringLiteral("ListenPortBox"));
    portBox->setMinimumContentsLength(18);
    portBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A serial device server is typed in as HOST:PORT beside the listed ports.
    portBox->setEditable(true);
    portBox->setInsertPolicy(QComboBox::NoInsert);
    baudBox = new QComboBox(this);
    baudBox->setObjectName(QStringLiteral("ListenBaudBox"));
    for (const LineSpeed& speed : kLineSpeeds)
        baudBox->addItem(QString::number(speed.baudRate));
    baudBox->setCurrentIndex(kDefaultLineSpeed);
    formatBox = new QComboBox(this);
    formatBox->setObjectName(QStringLiteral("ListenFormatBox"));
    for (const ListenLineFormat& f : kListenLineFormats)
        formatBox->addItem(QString::fromLatin1(f.text));
    startButton = new QPushButton(this);
    startButton->setObjectName(QStringLiteral("ListenButton"));
    stateLabel = new QLabel(this);
    stateLabel->setObjectName(QStringLiteral("ListenStateLabel"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    portLabel = new QLabel(this);
    layout->addWidget(portLabel);
    layout->addWidget(portBox);
    layout->addWidget(baudBox);
    layout->addWidget(formatBox);
    layout->addWidget(startButton);
    layout->addWidget(stateLabel, 1);

    pollTimer = new QTimer(this);
    pollTimer->setTimerType(Qt::PreciseTimer);
    pollTimer->setInterval(kPollMs);
    connect(pollTimer, &QTimer::timeout, this, &TListenBar::Poll);
    connect(startButton, &QPushButton::clicked, this, &TListenBar::StartStopClick);
    ports = [] { return QStringList(); };
    ownPort = [] { return QString(); };
    showError = [](const QString&) {};
    ShowState();
}

TListenBar::~TListenBar()
{
    Stop();
}

void TListenBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ShowState();
    QWidget::changeEvent(event);
}

bool TListenBar::IsListening() const
{
    return port != nullptr;
}

void TListenBar::RefreshPorts()
{
    const QString chosen = portBox->currentText();
    portBox->clear();
    portBox->addItems(ports());
    for (const QString& server : servers) {
        if (portBox->findText(server) < 0)
            portBox->addItem(server);
    }
    const int at = portBox->findText(chosen);
    if (at >= 0)
        portBox->setCurrentIndex(at);
    else
        portBox->setEditText(chosen);
}

void TListenBar::StartStopClick()
{
    if (IsListening())
        Stop();
    else
        Start();
}

bool TListenBar::Start()
{
    if (IsListening())
        return true;
    const QString chosen = portBox->currentText().trimmed();
    if (chosen.isEmpty()) {
        showError(tr("Bitte eine Schnittstelle zum Mithören wählen."));
        return false;
    }
    const ListenLineFormat& format = kListenLineFormats[std::max(0, formatBox->currentIndex())];
    QString reason;
    if (TTcpListenPort::IsEndpoint(chosen)) {
        auto opened = std::make_unique<TTcpListenPort>();
        if (!opened->Open(chosen, reason)) {
            showError(reason);
            return false;
        }
        port = std::move(opened);
        if (!servers.contains(chosen))
            servers << chosen;
        if (portBox->findText(chosen) < 0)
            portBox->addItem(chosen);
    } else {
        const QString own = ownPort();
        if (!own.isEmpty() && TSerialListenPort::Resolve(own) == TSerialListenPort::Resolve(chosen)) {
            showError(tr("Die Schnittstelle %1 gehört der eigenen RTU-Verbindung. Zum Mithören eine zweite "
                         "Schnittstelle am selben Bus wählen.")
                          .arg(chosen));
            return false;
        }
        auto opened = std::make_unique<TSerialListenPort>();
        if (!opened->Open(chosen, static_cast<uint32_t>(baudBox->currentText().toUInt()), format.parity,
                format.stopBits, reason)) {
            showError(reason);
            return false;
        }
        port = std::move(opened);
    }
    linkName = QStringLiteral("Mithören ") + chosen;
    link = linkName.toStdString();
    const uint32_t baud = static_cast<uint32_t>(baudBox->currentText().toUInt());
    listener = std::make_unique<TListener>([this](const HeardFrame& frame) { trace.OnHeard(frame, link); },
        TListener::CharacterUs(baud, format.parity != TSerialListenPort::Parity::None, format.stopBits));
    pollTimer->start();
    ShowState();
    return true;
}

void TListenBar::Stop()
{
    if (!IsListening())
        return;
    pollTimer->stop();
    port->Close();
    listener->Finish(MonotonicMicros());
    port.reset();
    ShowState();
}

void TListenBar::Poll()
{
    chunk.clear();
    const bool alive = port->Poll(chunk);
    const int64_t now = MonotonicMicros();
    if (!chunk.empty())
        listener->Feed(chunk.data(), chunk.size(), now);
    else
        listener->Idle(now);
    if (!alive) {
        const QString gone = port->Location();
        const auto* server = dynamic_cast<const TTcpListenPort*>(port.get());
        const bool fromServer = server != nullptr;
        const QString failure = fromServer ? server->Failure() : QString();
        Stop();
        if (fromServer)
            showError(tr("Verbindung zum Geräteserver %1 getrennt: %2; Mithören beendet.").arg(gone, failure));
        else
            showError(tr("Die Schnittstelle %1 ist nicht mehr erreichbar; Mithören beendet.").arg(gone));
    }
    if (++polls % kPollsPerState == 0)
        ShowState();
}

void TListenBar::ShowState()
{
    const bool on = IsListening();
    portLabel->setText(tr("Mithören an:"));
    startButton->setText(on ? tr("Mithören beenden") : tr("Mithören starten"));
    startButton->setToolTip(tr("Öffnet die Schnittstelle nur zum Lesen: es wird kein Byte gesendet."));
    portBox->setToolTip(tr("Schnittstelle wählen oder HOST:PORT eines Geräteservers eingeben."));
    portBox->setEnabled(!on);
    baudBox->setEnabled(!on);
    formatBox->setEnabled(!on);
    if (listener == nullptr) {
        stateLabel->setText(tr("Nur lesend: es wird kein Byte gesendet."));
        return;
    }
    const RtuCounters& c = listener->Counters();
    stateLabel->setText(tr("%1: %2 Rahmen, %3 CRC-Fehler, %4 Bytes übersprungen")
                            .arg(on ? tr("Höre mit") : tr("Beendet"))
                            .arg(c.Frames())
                            .arg(c.crcErrors)
                            .arg(c.skippedBytes));
}
