/*
 * Shows short messages over the editor: a notice that stays until hidden, a submission toast that
 * slides and fades, and a second toast with text given by the caller. One animation drives the
 * submission toast with a progress from 0 (above the top edge, transparent) to 1 (in place,
 * opaque), and a single-shot timer later runs it back to 0. Both toasts share the same placement
 * code, which runs again when the content widget is resized.
 */
#include "views/editor/DocumentEditorNotices.h"

#include "theme/AppTheme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

constexpr int toastTopInset = 12;

// A capsule label that can fade: the capsule, its text and (through the source it casts) its
// shadow are drawn at `opacity`.
class FadingCapsuleLabel : public QLabel {
public:
    FadingCapsuleLabel(const QString& text, QWidget& colours, QWidget* parent)
        : QLabel(text, parent), m_colours(colours)
    {
    }

    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    // Draws everything itself instead of calling QLabel, so one opacity covers capsule and text. A
    // QGraphicsOpacityEffect could not do this beside the shadow, because a widget holds one
    // graphics effect at a time.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        const QRectF capsule = QRectF(rect());
        const double radius = capsule.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::Colors::backgroundSecondary.resolve(&m_colours));
        painter.drawRoundedRect(capsule, radius, radius);
        painter.setPen(AppTheme::Colors::textPrimary.resolve(&m_colours));
        painter.setFont(font());
        painter.drawText(contentsRect(), int(alignment()), text());
    }

private:
    // Colours are resolved against this widget at each paint, so it must outlive the label.
    QWidget& m_colours;
    double m_opacity = 1;
};

} // namespace

// Without a content widget the editor host takes its place; one of the two must be non-null, as
// the event filter is installed on the result.
DocumentEditorNotices::DocumentEditorNotices(QWidget& screen, QWidget* noticeParent, QWidget* editorHost, QWidget* content)
    : QObject(&screen), m_screen(screen), m_editorHost(editorHost), m_content(content ? content : editorHost)
{
    m_notice = new QLabel(noticeParent);
    m_notice->setObjectName(QStringLiteral("EditorNotice"));
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 6, 12, 6);
    m_notice->setFont(AppTheme::Typography::caption());
    m_notice->hide();

    auto* toast = new FadingCapsuleLabel(tr("Submission format applied"), screen, m_content);
    m_toast = toast;
    m_toast->setObjectName(QStringLiteral("SubmissionFormatToast"));
    m_toast->setAlignment(Qt::AlignCenter);
    m_toast->setFont(AppTheme::Typography::captionSemibold());
    m_toast->setContentsMargins(12, 8, 12, 8);
    auto* shadow = new QGraphicsDropShadowEffect(m_toast);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.12));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 4);
    m_toast->setGraphicsEffect(shadow);
    m_toast->hide();
    // The motion runs only while the toast comes or goes: at rest no timer is left running.
    m_toastMotion = new QVariantAnimation(this);
    m_toastMotion->setDuration(toastMotionMilliseconds);
    m_toastMotion->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_toastMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { moveSubmissionToast(value.toDouble()); });
    connect(m_toastMotion, &QVariantAnimation::finished, this, [this] {
        // Runs after the entry as well as the exit, so the end value tells them apart. Stopping
        // the animation midway does not emit finished, so an interrupted exit does not hide the
        // toast.
        if (m_toastMotion->endValue().toDouble() == 0)
            m_toast->hide();
    });
    m_toastStay.setSingleShot(true);
    m_toastStay.setInterval(toastMilliseconds);
    connect(&m_toastStay, &QTimer::timeout, this, [this] {
        m_toastMotion->stop();
        // Leaves from wherever the toast is: an entry cut off at 0.6 goes back from 0.6 without a
        // jump.
        m_toastMotion->setStartValue(m_toastMotion->currentValue().isValid() ? m_toastMotion->currentValue().toDouble() : 1.0);
        m_toastMotion->setEndValue(0.0);
        m_toastMotion->start();
    });
    m_content->installEventFilter(this);

    m_extractionToast = new QLabel(editorHost);
    m_extractionToast->setObjectName(QStringLiteral("EntityExtractionToast"));
    m_extractionToast->setAlignment(Qt::AlignCenter);
    m_extractionToast->setWordWrap(true);
    m_extractionToast->setFont(AppTheme::Typography::captionSemibold());
    m_extractionToast->setContentsMargins(12, 8, 12, 8);
    m_extractionToast->hide();
}

// No timer is attached: the notice stays until hideNotice() or until another text replaces it.
void DocumentEditorNotices::showNotice(const QString& text)
{
    m_notice->setText(text);
    m_notice->setAccessibleName(text);
    m_notice->show();
}

void DocumentEditorNotices::hideNotice()
{
    m_notice->hide();
}

void DocumentEditorNotices::place()
{
    // A toast in motion keeps its progress when placed again; a visible one at rest has arrived,
    // hence 1.0.
    if (m_toast->isVisible())
        moveSubmissionToast(m_toastMotion->state() == QAbstractAnimation::Running ? m_toastMotion->currentValue().toDouble()
                                                                                 : 1.0);
    placeToast(m_extractionToast, m_editorHost);
}

bool DocumentEditorNotices::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        place();
    // The resize is observed, not swallowed: the widget still gets it.
    return QObject::eventFilter(watched, event);
}

void DocumentEditorNotices::placeToast(QLabel* toast, QWidget* over)
{
    if (!toast || !over)
        return;
    // Leaves 16 pixels on each side, but not less than 80 in total: over a width of 400 the room
    // is 368, and a toast that wants 200 is placed at x 100.
    const int room = std::max(80, over->width() - 32);
    const int width = std::min(room, toast->sizeHint().width());
    // Wrapped text grows taller as the width shrinks, so the height is asked for after the width
    // is settled.
    const int height = toast->hasHeightForWidth() ? toast->heightForWidth(width) : toast->sizeHint().height();
    toast->setGeometry((over->width() - width) / 2, toastTopInset, width, height);
    // The submission toast paints its own capsule and needs no style sheet. For the other, the
    // radius stops at 16: a height of 28 gives 14, a height of 50 gives 16.
    if (toast != m_toast) {
        // A capsule: the radius is half the height.
        toast->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
                                 .arg(AppTheme::Colors::textPrimary.resolve(&m_screen).name(),
                                      AppTheme::Colors::backgroundSecondary.resolve(&m_screen).name())
                                 .arg(std::min(height / 2, 16)));
    }
    toast->raise();
}

void DocumentEditorNotices::moveSubmissionToast(double progress)
{
    // Puts the toast at its resting place first, because the resting y and the height are read
    // back from it below.
    placeToast(m_toast, m_content);
    // From just above the top edge down to its place, fading in on the way.
    const int resting = m_toast->y();
    const int above = -m_toast->height();
    // With a height of 30 and a resting y of 12, progress 0 gives -30, 0.5 gives -9 and 1 gives
    // 12.
    m_toast->move(m_toast->x(), int(std::lround(above + (resting - above) * progress)));
    // The cast holds because the constructor assigns nothing but a FadingCapsuleLabel to m_toast.
    static_cast<FadingCapsuleLabel*>(m_toast)->setOpacity(progress);
}

void DocumentEditorNotices::showEditorToast(const QString& text, bool autoHide)
{
    // The text is set before placing, since the size is measured from it.
    m_extractionToast->setText(text);
    m_extractionToast->show();
    placeToast(m_extractionToast, m_editorHost);
    if (autoHide)
        QTimer::singleShot(toastMilliseconds * 2, m_extractionToast, [label = m_extractionToast, text] {
            // A different text shown meanwhile is left alone by this older timer. The label is the
            // timer's context, so the call is dropped if the label is destroyed.
            if (label->text() == text)
                label->hide();
        });
}

void DocumentEditorNotices::showSubmissionFormatToast()
{
    // A toast called again while leaving turns round from its current progress; a hidden one
    // starts at 0.
    const double from = m_toast->isVisible() && m_toastMotion->currentValue().isValid() ? m_toastMotion->currentValue().toDouble()
                                                                                         : 0.0;
    m_toastMotion->stop();
    // Placed before it is shown, so it does not appear for a moment at an old position.
    moveSubmissionToast(from);
    m_toast->show();
    m_toastMotion->setStartValue(from);
    m_toastMotion->setEndValue(1.0);
    m_toastMotion->start();
    // The two seconds count from the toast being shown.
    m_toastStay.start();
}

} // namespace mirefell
