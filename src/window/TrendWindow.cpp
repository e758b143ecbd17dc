#include "TrendWindow.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "Catalog.h"
#include "SaveFile.h"
#include "SaveFileDialog.h"
#include "Trend.h"
#include "TrendChoiceModel.h"
#include "TrendCsv.h"
#include "TrendLanes.h"
#include "TrendSources.h"

namespace {

constexpr int kRefreshMs = 500;
// Without samples arriving (the connection lost, a recording) what changed is drawn after this.
constexpr int kLateRefreshMs = 750;
constexpr int64_t kMinimumSpanMs = 1000;
constexpr double kZoomStep = 0.8;
constexpr double kPanStep = 0.1;
constexpr int kRowRole = Qt::UserRole;

QString ShownCaption(const CatalogEntry& entry, bool basic)
{
    return QString::fromStdString(ShownLabel(entry, basic)).remove(QLatin1Char(':')).trimmed();
}

bool IsNumeric(int row)
{
    const TrendRow* trendRow = TrendRowOf(row);
    return trendRow != nullptr && trendRow->numeric;
}

QString GroupText(TrendGroup group)
{
    switch (group) {
    case TrendGroup::Status:
        return TTrendWindow::tr("Status");
    case TrendGroup::Settings:
        return TTrendWindow::tr("Einstellungen");
    case TrendGroup::Rs485:
        return TTrendWindow::tr("RS485-Parameter");
    }
    return QString();
}

QColor RowColour(int row)
{
    static const QColor colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
        QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b)};
    return colours[static_cast<size_t>(row) % std::size(colours)];
}

QString LocalTime(int64_t timeMs)
{
    return QDateTime::fromMSecsSinceEpoch(timeMs).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
}

} // namespace

TTrendWindow::TTrendWindow(const TTrend& shown, bool growing, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , choices(std::make_unique<TTrendChoiceModel>())
    , trend(&shown)
    , growing(growing)
{
    Build();
}

TTrendWindow::TTrendWindow(const TTrendSources& trendSources, bool growing, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , choices(std::make_unique<TTrendChoiceModel>())
    , sources(&trendSources)
    , trend(&trendSources.Own())
    , growing(growing)
{
    Build();
}

void TTrendWindow::Build()
{
    setObjectName(QStringLiteral("TrendWindow"));
    resize(1200, 700);

    liveBox = new QCheckBox(this);
    liveBox->setObjectName(QStringLiteral("LiveBox"));
    liveBox->setChecked(growing);
    liveBox->setEnabled(growing);
    allButton = new QPushButton(this);
    allButton->setObjectName(QStringLiteral("ShowAllButton"));
    csvButton = new QPushButton(this);
    csvButton->setObjectName(QStringLiteral("ExportCsvButton"));
    pngButton = new QPushButton(this);
    pngButton->setObjectName(QStringLiteral("ExportPngButton"));
    hint = new QLabel(this);
    sourceLabel = new QLabel(this);
    sourceBox = new QComboBox(this);
    sourceBox->setObjectName(QStringLiteral("SourceBox"));
    sourceBox->setFocusPolicy(Qt::NoFocus);
    sourceBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QWidget* control : std::initializer_list<QWidget*>{liveBox, allButton, csvButton, pngButton})
        control->setFocusPolicy(Qt::NoFocus); // the keys belong to the plot

    choiceList = new QListWidget(this);
    choiceList->setObjectName(QStringLiteral("ChoiceList"));
    choiceList->setFixedWidth(250);
    choiceList->setFocusPolicy(Qt::NoFocus);

    chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignTop);
    timeAxis = new QDateTimeAxis(chart);
    timeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    timeAxis->setTickCount(7);
    chart->addAxis(timeAxis, Qt::AlignBottom);
    view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("TrendChart"));
    view->setRenderHint(QPainter::Antialiasing, false);
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    cursorLine = new QGraphicsLineItem();
    cursorLine->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    cursorLine->setZValue(100);
    cursorLine->hide();
    chart->scene()->addItem(cursorLine);

    lanes = new TTrendLanes(*trend, this);
    cursorLabel = new QLabel(this);
    cursorLabel->setObjectName(QStringLiteral("CursorLabel"));
    cursorLabel->setWordWrap(true);
    cursorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout();
    top->addWidget(sourceLabel);
    top->addWidget(sourceBox);
    top->addWidget(liveBox);
    top->addWidget(allButton);
    top->addWidget(csvButton);
    top->addWidget(pngButton);
    top->addStretch();
    top->addWidget(hint);
    auto* plots = new QVBoxLayout();
    plots->addWidget(view, 1);
    plots->addWidget(lanes);
    plots->addWidget(cursorLabel);
    auto* body = new QHBoxLayout();
    body->addWidget(choiceList);
    body->addLayout(plots, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    setFocusPolicy(Qt::StrongFocus);

    chooseSaveFile = SaveFileDialog(this);
    showError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };

    connect(liveBox, &QCheckBox::toggled, this, [this](bool on) { SetLive(on); });
    connect(allButton, &QPushButton::clicked, this, &TTrendWindow::ShowAll);
    connect(csvButton, &QPushButton::clicked, this, [this] {
        QString path = QStringLiteral("verlauf.csv");
        if (chooseSaveFile(path, tr("CSV-Dateien (*.csv)")))
            ExportCsv(path);
    });
    connect(pngButton, &QPushButton::clicked, this, [this] {
        QString path = QStringLiteral("verlauf.png");
        if (chooseSaveFile(path, tr("PNG-Bilder (*.png)")))
            ExportPng(path);
    });
    connect(choiceList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling && choices->Set(item->data(kRowRole).toInt(), item->checkState() == Qt::Checked))
            ChoicesChanged();
    });
    connect(sourceBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling && index >= 0)
            SetSource(sourceBox->itemData(index).toInt());
    });

    FillSources();
    FillChoices();
    SetChosenKeys({});
    if (!growing)
        ShowAll();

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kRefreshMs / 2);
    connect(refreshTimer, &QTimer::timeout, this, [this] {
        if (!sinceRefresh.isValid() || sinceRefresh.elapsed() >= kLateRefreshMs)
            Refresh();
    });
    Retranslate();
}

TTrendWindow::~TTrendWindow() = default;

void TTrendWindow::SetTitleDetail(const QString& detail)
{
    titleDetail = detail;
    Retranslate();
}

void TTrendWindow::Retranslate()
{
    setWindowTitle(titleDetail.isEmpty() ? tr("Verlauf") : tr("Verlauf – %1").arg(titleDetail));
    sourceLabel->setText(tr("Quelle:"));
    FillSources();
    liveBox->setText(tr("Live"));
    liveBox->setToolTip(tr("Folgt dem neuesten Wert (Ende)"));
    allButton->setText(tr("Alles zeigen"));
    csvButton->setText(tr("CSV exportieren..."));
    pngButton->setText(tr("PNG exportieren..."));
    hint->setText(tr("Mausrad oder +/−: zoomen · Ziehen oder ←/→: verschieben · Pos1: alles · Ende: live"));
    if (cursorMs >= 0)
        CursorAt(cursorMs);
    else
        cursorLabel->setText(tr("Cursor: Maus über den Verlauf bewegen."));
}

void TTrendWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        FillChoices();
        for (const auto& [row, lines] : seriesOfRow) {
            for (QLineSeries* series : lines)
                series->setName(ShownCaption(*CatalogRow(row), trend->Basic()));
        }
        lanes->update();
    }
    QWidget::changeEvent(event);
}

void TTrendWindow::FillChoices()
{
    filling = true;
    shownBasic = trend->Basic();
    choices->Offer(*trend);
    choiceList->clear();
    const TrendRow* previous = nullptr;
    for (const TrendRow* row : choices->Offered()) {
        if (previous == nullptr || previous->group != row->group) {
            auto* header = new QListWidgetItem(GroupText(row->group), choiceList);
            header->setData(kRowRole, -1);
            header->setFlags(Qt::ItemIsEnabled);
            QFont bold = header->font();
            bold.setBold(true);
            header->setFont(bold);
        }
        previous = row;
        auto* item = new QListWidgetItem(
            (row->numeric ? QString() : QStringLiteral("▭ ")) + ShownCaption(*row->entry, trend->Basic()), choiceList);
        item->setData(kRowRole, row->entry->row);
        item->setData(Qt::ToolTipRole, QString::fromLatin1(row->entry->key));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(choices->IsChosen(row->entry->row) ? Qt::Checked : Qt::Unchecked);
    }
    filling = false;
}

void TTrendWindow::FillSources()
{
    std::vector<uint8_t> slaves;
    if (sources != nullptr)
        slaves = sources->HeardSlaves();
    const bool retitle = sourceBox->count() > 0 && sourceBox->itemText(0) != tr("Eigene Verbindung");
    if (slaves == listedSlaves && sourceBox->count() > 0 && !retitle)
        return;
    listedSlaves = slaves;
    const bool wasFilling = filling;
    filling = true;
    sourceBox->clear();
    sourceBox->addItem(tr("Eigene Verbindung"), 0);
    for (uint8_t slave : slaves)
        sourceBox->addItem(tr("Slave %1 (mitgehört)").arg(slave), static_cast<int>(slave));
    sourceBox->setCurrentIndex(std::max(0, sourceBox->findData(source)));
    filling = wasFilling;
    sourceLabel->setVisible(sources != nullptr);
    sourceBox->setVisible(sources != nullptr);
}

bool TTrendWindow::SetSource(int slave)
{
    const TTrend* next = nullptr;
    if (slave == 0 && sources != nullptr)
        next = &sources->Own();
    else if (slave > 0 && slave <= 0xFF && sources != nullptr)
        next = sources->FindHeard(static_cast<uint8_t>(slave));
    if (next == nullptr)
        return false;
    const QStringList chosen = ChosenKeys();
    source = slave;
    trend = next;
    FillSources();
    filling = true;
    sourceBox->setCurrentIndex(std::max(0, sourceBox->findData(source)));
    filling = false;
    lanes->SetTrend(*trend);
    FillChoices();
    SetChosenKeys(chosen);
    if (IsLive())
        Redraw();
    else
        ShowAll();
    return true;
}

QStringList TTrendWindow::SourceTexts() const
{
    QStringList texts;
    for (int i = 0; i < sourceBox->count(); ++i)
        texts << sourceBox->itemText(i);
    return texts;
}

QStringList TTrendWindow::ShownWrites() const
{
    QStringList texts;
    for (const TrendWrite& write : trend->Writes()) {
        if (write.timeMs >= fromMs && write.timeMs <= toMs)
            texts << QString::fromStdString(trend->ShownWriteText(write));
    }
    return texts;
}

QStringList TTrendWindow::ChosenKeys() const
{
    QStringList keys;
    for (const std::string& key : choices->ChosenKeys())
        keys << QString::fromStdString(key);
    return keys;
}

void TTrendWindow::SetChosenKeys(const QStringList& wanted)
{
    std::vector<std::string> keys;
    for (const QString& key : wanted)
        keys.push_back(key.toStdString());
    choices->Choose(keys);
    filling = true;
    for (int i = 0; i < choiceList->count(); ++i) {
        QListWidgetItem* item = choiceList->item(i);
        const int row = item->data(kRowRole).toInt();
        if (row >= 0)
            item->setCheckState(choices->IsChosen(row) ? Qt::Checked : Qt::Unchecked);
    }
    filling = false;
    ChoicesChanged();
}

void TTrendWindow::ChoicesChanged()
{
    lanes->SetRows(choices->ChosenRows(false));
    Redraw();
}

bool TTrendWindow::IsLive() const
{
    return liveBox->isChecked();
}

void TTrendWindow::SetLive(bool live)
{
    live = live && growing;
    if (liveBox->isChecked() != live)
        liveBox->setChecked(live); // comes back here through toggled
    else if (live)
        Redraw();
}

void TTrendWindow::SetSpan(int64_t from, int64_t to)
{
    if (to - from < kMinimumSpanMs) {
        const int64_t centre = from + (to - from) / 2;
        from = centre - kMinimumSpanMs / 2;
        to = from + kMinimumSpanMs;
    }
    fromMs = from;
    toMs = to;
    Redraw();
}

void TTrendWindow::Zoom(double factor, int64_t centreMs)
{
    SetLive(false);
    const double span = static_cast<double>(toMs - fromMs) * factor;
    const double share
        = toMs > fromMs ? static_cast<double>(centreMs - fromMs) / static_cast<double>(toMs - fromMs) : 0.5;
    const auto from = centreMs - static_cast<int64_t>(span * share);
    SetSpan(from, from + static_cast<int64_t>(span));
}

void TTrendWindow::Pan(double share)
{
    SetLive(false);
    const auto shift = static_cast<int64_t>(static_cast<double>(toMs - fromMs) * share);
    SetSpan(fromMs + shift, toMs + shift);
}

void TTrendWindow::ShowAll()
{
    SetLive(false);
    if (trend->HasSamples())
        SetSpan(trend->FirstMs(), std::max(trend->LastMs(), trend->FirstMs() + kMinimumSpanMs));
}

void TTrendWindow::TrendChanged()
{
    dirty = true;
    if (refreshQueued || !isVisible() || (sinceRefresh.isValid() && sinceRefresh.elapsed() < kRefreshMs))
        return;
    refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued = false;
        Refresh();
    });
}

void TTrendWindow::Refresh()
{
    if (!dirty)
        return;
    dirty = false;
    sinceRefresh.start();
    FillSources();
    if (shownBasic != trend->Basic()) {
        FillChoices();
        ChoicesChanged();
        return;
    }
    Redraw();
}

void TTrendWindow::Redraw()
{
    if (IsLive() && trend->HasSamples()) {
        const int64_t span = toMs - fromMs > 0 ? toMs - fromMs : kDefaultSpanMs;
        toMs = trend->LastMs();
        fromMs = toMs - span;
    }
    timeAxis->setFormat(toMs - fromMs > 86400000 ? QStringLiteral("dd.MM. HH:mm") : QStringLiteral("HH:mm:ss"));
    timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));

    std::map<QString, std::pair<double, double>> unitRanges;
    std::map<int, bool> chosenRows;
    for (int row : choices->ChosenRows(true))
        chosenRows[row] = true;
    for (auto it = seriesOfRow.begin(); it != seriesOfRow.end();) {
        if (chosenRows.count(it->first) == 0) {
            for (QLineSeries* series : it->second) {
                chart->removeSeries(series);
                delete series;
            }
            it = seriesOfRow.erase(it);
        } else {
            ++it;
        }
    }

    const auto columns = static_cast<size_t>(std::max(100.0, chart->plotArea().width()));
    for (const auto& [row, chosen] : chosenRows) {
        const CatalogEntry& entry = *CatalogRow(row);
        const QString unit = QString::fromStdString(TrendUnit(entry, trend->Basic()));
        QValueAxis*& axis = unitAxes[unit];
        if (axis == nullptr) {
            axis = new QValueAxis(chart);
            axis->setTitleText(unit);
            axis->setLabelFormat(QStringLiteral("%.0f"));
            chart->addAxis(axis, unitAxes.size() % 2 == 1 ? Qt::AlignLeft : Qt::AlignRight);
        }
        // A gap splits the row into runs, each a line of its own in the row's colour.
        std::vector<QList<QPointF>> runs(1);
        for (const TrendPoint& p : trend->Range(row, fromMs, toMs, columns)) {
            if (std::isnan(p.value)) {
                if (!runs.back().isEmpty())
                    runs.emplace_back();
                continue;
            }
            runs.back().append(QPointF(static_cast<double>(p.timeMs), p.value));
            auto& range = unitRanges.try_emplace(unit, p.value, p.value).first->second;
            range.first = std::min(range.first, static_cast<double>(p.value));
            range.second = std::max(range.second, static_cast<double>(p.value));
        }
        if (runs.size() > 1 && runs.back().isEmpty())
            runs.pop_back();
        std::vector<QLineSeries*>& lines = seriesOfRow[row];
        while (lines.size() < runs.size()) {
            auto* series = new QLineSeries();
            series->setName(ShownCaption(entry, trend->Basic()));
            series->setPen(QPen(RowColour(row), 1.5));
            chart->addSeries(series);
            series->attachAxis(timeAxis);
            series->attachAxis(axis);
            if (!lines.empty())
                chart->legend()->markers(series).value(0)->setVisible(false);
            lines.push_back(series);
        }
        while (lines.size() > runs.size()) {
            chart->removeSeries(lines.back());
            delete lines.back();
            lines.pop_back();
        }
        // A line whose points stay (a setting that does not change) is left alone: replacing it
        // costs the chart a new layout of it.
        for (size_t k = 0; k < runs.size(); ++k) {
            if (lines[k]->pointsVisible() != (runs[k].size() == 1))
                lines[k]->setPointsVisible(runs[k].size() == 1);
            if (lines[k]->count() != runs[k].size() || lines[k]->points() != runs[k])
                lines[k]->replace(runs[k]);
        }
    }
    for (auto it = unitAxes.begin(); it != unitAxes.end();) {
        bool used = false;
        for (const auto& [row, chosen] : chosenRows)
            used = used || QString::fromStdString(TrendUnit(*CatalogRow(row), trend->Basic())) == it->first;
        // An axis no row uses is hidden, not removed: Qt Charts leaves the drawing of an axis
        // removed soon after it was added on the chart.
        if (it->second->isVisible() != used)
            it->second->setVisible(used);
        if (!used) {
            ++it;
            continue;
        }
        const auto range = unitRanges.find(it->first);
        double low = range == unitRanges.end() ? 0 : range->second.first;
        double high = range == unitRanges.end() ? 1 : range->second.second;
        const double margin = std::max(1.0, (high - low) * 0.05);
        // A new range lays the whole chart out anew: only when the values ask for another one.
        const std::pair<double, double> wanted{std::floor(low - margin), std::ceil(high + margin)};
        auto& asked = askedRanges[it->second];
        if (asked != wanted) {
            asked = wanted;
            it->second->setRange(wanted.first, wanted.second);
            it->second->applyNiceNumbers();
        }
        ++it;
    }

    const QRectF plot = chart->plotArea();
    const QPoint plotLeft = view->mapFromScene(plot.topLeft());
    const int left = view->mapTo(this, plotLeft).x() - lanes->mapTo(this, QPoint(0, 0)).x();
    lanes->SetSpan(fromMs, toMs, left, static_cast<int>(plot.width()));
    if (cursorMs >= 0)
        CursorAt(cursorMs);
}

int64_t TTrendWindow::TimeAtX(double x) const
{
    const QRectF plot = chart->plotArea();
    const double sceneX = view->mapToScene(QPoint(static_cast<int>(x), 0)).x();
    const double share = plot.width() > 0 ? (sceneX - plot.left()) / plot.width() : 0;
    return fromMs + static_cast<int64_t>(share * static_cast<double>(toMs - fromMs));
}

QString TTrendWindow::CursorAt(int64_t timeMs)
{
    cursorMs = timeMs;
    const QRectF plot = chart->plotArea();
    const double x
        = plot.left() + plot.width() * static_cast<double>(timeMs - fromMs) / static_cast<double>(toMs - fromMs);
    cursorLine->setLine(x, plot.top(), x, plot.bottom());
    cursorLine->setVisible(timeMs >= fromMs && timeMs <= toMs);
    lanes->SetCursor(timeMs);
    QStringList parts{LocalTime(timeMs)};
    for (const CatalogEntry* chosen : choices->Chosen()) {
        const CatalogEntry& entry = *chosen;
        const int row = entry.row;
        QString value;
        if (IsNumeric(row)) {
            float number = 0;
            value = trend->ValueAt(row, timeMs, number)
                ? QStringLiteral("%1 %2")
                      .arg(number, 0, 'f', 0)
                      .arg(QString::fromStdString(TrendUnit(entry, trend->Basic())))
                : QStringLiteral("—");
            // A value a setting cannot take (a foreign master wrote it) is shown, and said to be one.
            if (value != QStringLiteral("—") && IsSetting(entry)
                && (number < static_cast<float>(entry.minimum) || number > static_cast<float>(entry.maximum)))
                value = tr("%1 (unbekannter Wert)").arg(value.trimmed());
        } else {
            const int64_t code = trend->StateAt(row, timeMs);
            value = code == kTrendUnknown ? QStringLiteral("—")
                                          : QString::fromStdString(trend->ShownStateText(row, code));
        }
        parts << QStringLiteral("%1: %2").arg(ShownCaption(entry, trend->Basic()), value.trimmed());
    }
    QString text = parts.join(QStringLiteral("   "));
    cursorLabel->setText(text);
    return text;
}

bool TTrendWindow::ExportCsv(const QString& path)
{
    const QByteArray text = QByteArray::fromStdString(TrendSpanCsv(*trend, choices->Chosen(), fromMs, toMs));
    QString reason;
    if (SaveFile(path, text, reason))
        return true;
    showError(tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason));
    return false;
}

bool TTrendWindow::ExportPng(const QString& path)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        grab().save(&buffer, "PNG");
    }
    QString reason;
    if (!png.isEmpty() && SaveFile(path, png, reason))
        return true;
    showError(tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason));
    return false;
}

void TTrendWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    dirty = true;
    refreshTimer->start();
    QTimer::singleShot(0, this, [this] { Redraw(); }); // the plot area is known once laid out
}

void TTrendWindow::hideEvent(QHideEvent* event)
{
    refreshTimer->stop();
    QWidget::hideEvent(event);
}

void TTrendWindow::keyPressEvent(QKeyEvent* event)
{
    const int64_t centre = fromMs + (toMs - fromMs) / 2;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        Zoom(kZoomStep, centre);
        break;
    case Qt::Key_Minus:
        Zoom(1 / kZoomStep, centre);
        break;
    case Qt::Key_Left:
        Pan(-kPanStep);
        break;
    case Qt::Key_Right:
        Pan(kPanStep);
        break;
    case Qt::Key_Home:
        ShowAll();
        break;
    case Qt::Key_End:
        SetLive(true);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TTrendWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->angleDelta().y() != 0)
            Zoom(wheel->angleDelta().y() > 0 ? kZoomStep : 1 / kZoomStep, TimeAtX(wheel->position().x()));
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragX = static_cast<int>(mouse->position().x());
            dragFromMs = fromMs;
            setFocus();
        }
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const double x = mouse->position().x();
        if (dragX >= 0 && (mouse->buttons() & Qt::LeftButton)) {
            const double plotWidth = std::max(1.0, chart->plotArea().width());
            const auto shift = static_cast<int64_t>((x - dragX) / plotWidth * static_cast<double>(toMs - fromMs));
            const int64_t span = toMs - fromMs;
            SetLive(false);
            SetSpan(dragFromMs - shift, dragFromMs - shift + span);
        } else {
            CursorAt(TimeAtX(x));
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragX = -1;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
