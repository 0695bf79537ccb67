#include "views/editor/DocumentEditorNotices.h"

#include "theme/AppTheme.h"
#include "views/components/ToastView.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace mirefell {

DocumentEditorNotices::DocumentEditorNotices(QWidget& screen, QWidget* noticeParent, QWidget* editorHost)
    : QObject(&screen), m_screen(screen), m_editorHost(editorHost)
{
    m_notice = new QLabel(noticeParent);
    m_notice->setObjectName(QStringLiteral("EditorNotice"));
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 6, 12, 6);
    m_notice->setFont(AppTheme::Typography::caption());
    m_notice->hide();

    m_toast = new QLabel(tr("Submission format applied"), editorHost);
    m_toast->setObjectName(QStringLiteral("SubmissionFormatToast"));
    m_toast->setAlignment(Qt::AlignCenter);
    m_toast->setFont(AppTheme::Typography::captionSemibold());
    m_toast->setContentsMargins(12, 8, 12, 8);
    m_toast->hide();
    m_extractionToast = new QLabel(editorHost);
    m_extractionToast->setObjectName(QStringLiteral("EntityExtractionToast"));
    m_extractionToast->setAlignment(Qt::AlignCenter);
    m_extractionToast->setWordWrap(true);
    m_extractionToast->setFont(AppTheme::Typography::captionSemibold());
    m_extractionToast->setContentsMargins(12, 8, 12, 8);
    m_extractionToast->hide();
}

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
    placeToast(m_toast);
    placeToast(m_extractionToast);
    placeChangeToast();
}

void DocumentEditorNotices::showEditorChangeToast(const QString& text)
{
    if (!m_editorHost)
        return;
    delete m_changeToast;
    m_changeToast = new ToastView(text, QString(), StatusBadge::Style::info, m_editorHost);
    m_changeToast->hide();
    m_changeToastWaiting = true;
    if (QWidget* window = m_screen.window())
        window->installEventFilter(this);
    showChangeToastIfSeen();
}

void DocumentEditorNotices::placeChangeToast()
{
    if (!m_changeToast || !m_editorHost)
        return;
    // One row: given less room than the message needs, it ends in "…".
    const QSize hint = m_changeToast->sizeHint();
    const int width = std::min(std::max(80, m_editorHost->width() - 32), hint.width());
    m_changeToast->setGeometry((m_editorHost->width() - width) / 2, 12, width, hint.height());
    m_changeToast->raise();
}

bool DocumentEditorNotices::changeToastCovered() const
{
    QWidget* window = m_screen.window();
    if (!window || !window->isVisible() || window->isMinimized())
        return true;
    QWidget* active = QApplication::activeWindow();
    if (!active || active == window)
        return false;
    const QSize hint = m_changeToast->sizeHint();
    const QRect place(m_editorHost->mapToGlobal(QPoint((m_editorHost->width() - hint.width()) / 2, 12)), hint);
    return active->frameGeometry().intersects(place);
}

void DocumentEditorNotices::showChangeToastIfSeen()
{
    if (!m_changeToastWaiting || !m_changeToast) {
        watchCover(nullptr);
        return;
    }
    if (changeToastCovered()) {
        // The window over the toast's place is watched: moved, resized or gone, it is asked again.
        watchCover(QApplication::activeWindow());
        return;
    }
    watchCover(nullptr);
    m_changeToastWaiting = false;
    placeChangeToast();
    m_changeToast->show();
    QTimer::singleShot(toastMilliseconds * 2, m_changeToast, &QWidget::hide);
}

void DocumentEditorNotices::watchCover(QWidget* cover)
{
    if (cover == m_screen.window())
        cover = nullptr;
    if (m_cover == cover)
        return;
    if (m_cover)
        m_cover->removeEventFilter(this);
    m_cover = cover;
    if (m_cover)
        m_cover->installEventFilter(this);
}

bool DocumentEditorNotices::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool editorBack = watched == m_screen.window() && (type == QEvent::WindowActivate || type == QEvent::Show);
    const bool coverMoved = m_cover && watched == m_cover
        && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide || type == QEvent::Close);
    if (m_changeToastWaiting && (editorBack || coverMoved))
        QTimer::singleShot(0, this, &DocumentEditorNotices::showChangeToastIfSeen);
    return QObject::eventFilter(watched, event);
}

void DocumentEditorNotices::placeToast(QLabel* toast)
{
    if (!toast || !m_editorHost)
        return;
    const int room = std::max(80, m_editorHost->width() - 32);
    const int width = std::min(room, toast->sizeHint().width());
    const int height = toast->hasHeightForWidth() ? toast->heightForWidth(width) : toast->sizeHint().height();
    toast->setGeometry((m_editorHost->width() - width) / 2, 12, width, height);
    // A capsule: the radius is half the height.
    toast->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
                             .arg(AppTheme::Colors::textPrimary.resolve(&m_screen).name(),
                                  AppTheme::Colors::backgroundSecondary.resolve(&m_screen).name())
                             .arg(std::min(height / 2, 16)));
    toast->raise();
}

void DocumentEditorNotices::showEditorToast(const QString& text, bool autoHide)
{
    m_extractionToast->setText(text);
    m_extractionToast->show();
    placeToast(m_extractionToast);
    if (autoHide)
        QTimer::singleShot(toastMilliseconds * 2, m_extractionToast, [label = m_extractionToast, text] {
            if (label->text() == text)
                label->hide();
        });
}

void DocumentEditorNotices::showSubmissionFormatToast()
{
    m_toast->show();
    placeToast(m_toast);
    QTimer::singleShot(toastMilliseconds, m_toast, &QWidget::hide);
}

} // namespace mirefell
