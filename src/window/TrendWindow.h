#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QGraphicsLineItem;
class QLabel;
class QLineSeries;
class QListWidget;
class QPushButton;
class QTimer;
class QValueAxis;
class TTrend;
class TTrendChoiceModel;
class TTrendLanes;
class TTrendSources;

// "Verlauf": the chosen numeric series of a trend over wall-clock time, one axis per unit, the
// chosen state rows as lanes below; live mode, zoom and pan, a cursor that names every value at
// one instant, export of the shown span. Live while the trend grows; a recording opened from a
// file shows the same way without live mode. While shown it redraws at most twice a second.
// Given sources, "Quelle:" chooses between the own connection and each slave heard on the bus;
// writes (own and another master's) show as marks below the lanes.
class TTrendWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int64_t kDefaultSpanMs = int64_t{10} * 60 * 1000;

    TTrendWindow(const TTrend& trend, bool growing, QWidget* parent = nullptr);
    TTrendWindow(const TTrendSources& sources, bool growing, QWidget* parent = nullptr);
    ~TTrendWindow() override;

    // The save dialog and the error box, replaceable so that tests never block on a modal dialog.
    std::function<bool(QString& path, const QString& filter)> chooseSaveFile;
    std::function<void(const QString& message)> showError;

    // New samples arrived. Called from inside a tick: they are drawn right after it, at most every
    // half second, so that drawing falls between two ticks rather than into one.
    void TrendChanged();
    // The rows chosen for plot and lanes, by catalog key; unknown keys are left out.
    QStringList ChosenKeys() const;
    void SetChosenKeys(const QStringList& keys);

    void SetSpan(int64_t fromMs, int64_t toMs);
    int64_t SpanFrom() const { return fromMs; }
    int64_t SpanTo() const { return toMs; }
    bool IsLive() const;
    void SetLive(bool live);
    // Zooms by `factor` (< 1 in) around `centreMs`, pans by a share of the span; both leave live mode.
    void Zoom(double factor, int64_t centreMs);
    void Pan(double share);
    void ShowAll();
    // Puts the cursor at `timeMs` and returns the text it shows.
    QString CursorAt(int64_t timeMs);

    // Writes the shown span: every sample and event of the chosen rows as CSV, the window as PNG.
    bool ExportCsv(const QString& path);
    bool ExportPng(const QString& path);

    // The source shown: 0 the own connection, otherwise the slave heard. False for a slave not heard.
    bool SetSource(int slave);
    int Source() const { return source; }
    // The sources offered, as "Quelle:" lists them.
    QStringList SourceTexts() const;
    // The texts of the writes shown in the span, oldest first.
    QStringList ShownWrites() const;

    // A recording's file name after the title "Verlauf".
    void SetTitleDetail(const QString& detail);

    TTrendLanes& Lanes() { return *lanes; }
    QChart& Chart() { return *chart; }

public slots:
    void Refresh();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void FillSources();
    void Retranslate();
    void FillChoices();
    void Redraw();
    void ChoicesChanged();
    int64_t TimeAtX(double x) const;

    std::unique_ptr<TTrendChoiceModel> choices;
    const TTrendSources* sources = nullptr;
    const TTrend* trend;
    int source = 0;
    std::vector<uint8_t> listedSlaves;
    bool growing;
    QComboBox* sourceBox;
    QLabel* sourceLabel;
    QListWidget* choiceList;
    QCheckBox* liveBox;
    QPushButton* allButton;
    QPushButton* csvButton;
    QPushButton* pngButton;
    QLabel* hint;
    QString titleDetail;
    QChartView* view;
    QChart* chart;
    QDateTimeAxis* timeAxis;
    std::map<QString, QValueAxis*> unitAxes;
    std::map<QValueAxis*, std::pair<double, double>> askedRanges; // the range last asked of each axis
    std::map<int, std::vector<QLineSeries*>> seriesOfRow;
    QGraphicsLineItem* cursorLine = nullptr;
    TTrendLanes* lanes;
    QLabel* cursorLabel;
    QTimer* refreshTimer; // draws what changed when no tick brought samples for a while
    QElapsedTimer sinceRefresh;
    bool refreshQueued = false;
    int64_t fromMs = 0;
    int64_t toMs = kDefaultSpanMs;
    int64_t cursorMs = -1;
    int dragX = -1;
    int64_t dragFromMs = 0;
    bool dirty = true;
    bool filling = false;
    bool shownBasic = false; // the variant whose rows the choice list offers
};
