/*
 * Shows the state of one export as a row with a text, a spinner or check mark, buttons, a progress
 * bar and a warning. Signals from the status centre and from the audio export service both lead to
 * refresh(), which rebuilds the row's whole look from the current status and progress, so no
 * earlier state has to be remembered. Three free functions hold the rules for the text, the bar's
 * value and whether an export is in progress, apart from any widget. Button presses go straight to
 * the centre, and the row changes when the centre reports a new status.
 */
#include "views/main/ExportStatusRow.h"

#include "services/audio/AudioNarrationExportService.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/ActivitySpinner.h"
#include "views/components/FadeVisibility.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {

// The status text asks for the width of its one line, so it wraps only when the strip is
// narrower than that (a plain word-wrapped label asks for a narrow block of its own choosing).
class ExportStatusText : public QLabel {
public:
    using QLabel::QLabel;

    // Adds up the text's width on one line, the label's margins on both sides and one spare pixel,
    // so a text just as wide as its label does not wrap. A text 180 pixels wide without margins
    // asks for 181.
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int line = fontMetrics().horizontalAdvance(text()) + 2 * margin() + margins.left() + margins.right() + 1;
        return QSize(line, heightForWidth(line));
    }
};

} // namespace

using Phase = ExportStatusCenter::Status::Phase;

// No status and a completed one both give false; a cancel that is still winding down counts as in
// progress.
bool isExportInProgress(const std::optional<ExportStatusCenter::Status>& status)
{
    return status && (status->phase == Phase::exporting || status->phase == Phase::canceling);
}

// Gives nullopt for other kinds of export and for an audio export that is canceling or completed,
// which refresh() takes as a sign to hide the bar. Otherwise the value is kept within 0 to 1: NaN
// or -0.2 gives 0, 0.4 stays 0.4 and 1.3 gives 1.
std::optional<double> exportProgressFor(const ExportStatusCenter::Status& status, double audioProgress)
{
    if (status.phase != Phase::exporting || status.kind != ExportStatusCenter::ExportKind::audioNarration)
        return std::nullopt;
    // Tested for finiteness first, because every ordered comparison with NaN is false and std::min
    // would let it through to the bar's rounding.
    if (!std::isfinite(audioProgress) || audioProgress <= 0)
        return 0.0;
    return std::min(audioProgress, 1.0);
}

QString exportStatusText(const ExportStatusCenter::Status& status, double audioProgress)
{
    switch (status.phase) {
    case Phase::exporting:
        if (status.kind != ExportStatusCenter::ExportKind::audioNarration)
            return QObject::tr("Exporting %1...").arg(status.label);
        // A progress that is not a number yet reads as just begun.
        if (!std::isfinite(audioProgress))
            audioProgress = 0;
        // The switch to "Finalizing" comes just before the end, so the text never shows 100%. A
        // progress of 0.994 still reads 99%, while 0.995 and above read as finalizing.
        if (audioProgress >= 0.995)
            return QObject::tr("Finalizing %1...").arg(status.label.toLower());
        // Rounded down, so a percentage is not shown before it is reached: 0.427 reads 42%. The
        // label is in lower case here because it stands in the middle of the sentence.
        return QObject::tr("Exporting %1 %2%").arg(status.label.toLower()).arg(qint64(std::floor(audioProgress * 100)));
    case Phase::canceling: return QObject::tr("Canceling %1...").arg(status.label.toLower());
    case Phase::completed: return QObject::tr("%1 export complete").arg(status.label);
    }
    // Reached only if the phase is none of the three cases above; the row then has an empty text.
    return {};
}

// A null centre or service is replaced by the shared one, so both pointers are set before the
// connections below use them. The row does not take ownership of either.
ExportStatusRow::ExportStatusRow(QWidget* parent, ExportStatusCenter* center, AudioNarrationExportService* audio)
    : QWidget(parent),
      m_center(center ? center : &ExportStatusCenter::shared()),
      m_audio(audio ? audio : &AudioNarrationExportService::shared())
{
    setObjectName(QStringLiteral("headerExportStatus"));
    // Makes Qt fill the row with its palette's Window colour, which refresh() sets from the theme.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    m_check = new QLabel(this);
    m_spinner = new ActivitySpinner(ControlSize::small, this);
    m_text = new ExportStatusText(this);
    m_text->setObjectName(QStringLiteral("exportStatusText"));
    // A long status wraps onto further lines rather than pushing the row past its strip.
    m_text->setWordWrap(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("exportStatusCancel"));
    m_reveal = new QPushButton(tr("Show in File Manager"), this);
    m_reveal->setObjectName(QStringLiteral("exportStatusReveal"));
    for (QPushButton* b : {m_cancel, m_reveal}) {
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    line->addWidget(m_check, 0, Qt::AlignVCenter);
    line->addWidget(m_spinner, 0, Qt::AlignVCenter);
    line->addWidget(m_text, 0, Qt::AlignVCenter);
    line->addWidget(m_cancel, 0, Qt::AlignVCenter);
    line->addWidget(m_reveal, 0, Qt::AlignVCenter);
    line->addStretch(1);
    column->addLayout(line);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("exportStatusProgress"));
    // Steps of a tenth of a percent, so the bar moves more smoothly than the whole percentages in
    // the text. refresh() multiplies the progress by the same 1000; the two must change together.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setMaximumWidth(280);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);

    m_warningRow = new QWidget(this);
    auto* warning = new QHBoxLayout(m_warningRow);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(4);
    m_warningIcon = new QLabel(m_warningRow);
    m_warning = new QLabel(m_warningRow);
    m_warning->setObjectName(QStringLiteral("exportStatusWarning"));
    m_warning->setWordWrap(true);
    warning->addWidget(m_warningIcon, 0, Qt::AlignTop);
    warning->addWidget(m_warning, 1);
    column->addWidget(m_warningRow);

    connect(m_cancel, &QPushButton::clicked, m_center, &ExportStatusCenter::cancelCurrentExport);
    connect(m_reveal, &QPushButton::clicked, m_center, &ExportStatusCenter::revealCompletedExportInFileManager);
    connect(m_center, &ExportStatusCenter::statusChanged, this, &ExportStatusRow::refresh);
    connect(m_audio, &AudioNarrationExportService::exportProgressChanged, this, &ExportStatusRow::refresh);
    // Comes last because it touches each of the widgets made above, and it gives the row its first
    // state without waiting for a signal.
    refresh();
}

QString ExportStatusRow::text() const
{
    return m_text->text();
}

double ExportStatusRow::audioProgress() const
{
    return m_audio->exportProgress();
}

void ExportStatusRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Refreshing sets palettes of its own; their change events must not start another round.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !m_refreshing)
        refresh();
}

void ExportStatusRow::refresh()
{
    const auto& status = m_center->status();
    // Coming and going with the theme's standard fade, at once under reduce motion.
    fadevisibility::setShown(*this, status.has_value(), AppTheme::Animation::standard);
    // With no status the children keep their last contents, so the row still has something to show
    // while it fades out.
    if (!status)
        return;
    // Setting a palette on this widget sends it a PaletteChange at once, which would come back
    // here through changeEvent(). The guard below clears the flag on leaving, whichever way the
    // function ends.
    m_refreshing = true;
    const auto done = qScopeGuard([this] { m_refreshing = false; });

    QPalette p = palette();
    p.setColor(QPalette::Window, AppTheme::Colors::backgroundSecondary.resolve(this));
    setPalette(p);
    // Sets both text roles because labels draw with WindowText and buttons with ButtonText.
    // Starting from the widget's own palette leaves its other roles as they were, and the colour
    // is resolved against the row.
    const auto colored = [this](QWidget* w, const ThemeColor& color) {
        QPalette pal = w->palette();
        const QColor c = color.resolve(this);
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::ButtonText, c);
        w->setPalette(pal);
    };

    const bool completed = status->phase == Phase::completed;
    m_check->setVisible(completed);
    if (completed)
        m_check->setPixmap(SymbolIcon::pixmap(u"checkmark.circle.fill", 14, AppTheme::Colors::success.resolve(this)));
    m_spinner->setVisible(!completed);

    m_text->setFont(AppTheme::Typography::captionSemibold());
    colored(m_text, AppTheme::Colors::textPrimary);
    m_text->setText(exportStatusText(*status, audioProgress()));

    // Offered for audio exports alone, and hidden as soon as the phase turns to canceling, so a
    // cancel is not asked for twice.
    m_cancel->setVisible(status->phase == Phase::exporting && status->kind == ExportStatusCenter::ExportKind::audioNarration
                         && status->allowsCancel);
    m_cancel->setFont(AppTheme::Typography::caption());
    colored(m_cancel, AppTheme::Colors::warning);
    m_reveal->setVisible(completed);
    m_reveal->setFont(AppTheme::Typography::caption());
    colored(m_reveal, AppTheme::Colors::accent);

    const std::optional<double> progress = exportProgressFor(*status, audioProgress());
    m_bar->setVisible(progress.has_value());
    if (progress) {
        // For example a progress of 0.427 sets the bar to 427 of 1000.
        m_bar->setValue(int(std::lround(*progress * 1000)));
        QPalette pal = m_bar->palette();
        pal.setColor(QPalette::Highlight, AppTheme::Colors::accent.resolve(this));
        m_bar->setPalette(pal);
    }

    // An empty warning counts as none; otherwise a finished export would show the triangle with no
    // text beside it.
    const bool warns = completed && status->warning && !status->warning->isEmpty();
    m_warningRow->setVisible(warns);
    if (warns) {
        const QColor warningColor = AppTheme::Colors::warning.resolve(this);
        m_warningIcon->setPixmap(SymbolIcon::pixmap(u"exclamationmark.triangle.fill", 12, warningColor));
        m_warning->setFont(AppTheme::Typography::caption());
        colored(m_warning, AppTheme::Colors::warning);
        // Two lines at most: a long warning is cut with an ellipsis, whole in its tooltip.
        const QFontMetrics metrics(m_warning->font());
        // The width of one line, doubled for two. A row 560 pixels wide leaves 500 a line and so
        // 1000 for the text; a row of 260 or less, as before its first layout, still gets 400.
        const int room = std::max(200, width() - 60) * 2;
        m_warning->setText(metrics.elidedText(*status->warning, Qt::ElideRight, room));
        m_warning->setToolTip(*status->warning);
    }
}

} // namespace mirefell
