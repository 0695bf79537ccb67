#include "views/editor/DocumentEditorReadAloud.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/TextToSpeechViewModel.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/RichTextEditor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// A strip with a theme background and a hairline along its top edge.
class ReadAloudStrip : public QFrame {
public:
    explicit ReadAloudStrip(QWidget* parent) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
        p.fillRect(QRect(0, 0, width(), 1), AppTheme::Colors::divider.resolve(this));
    }
};

} // namespace

DocumentEditorReadAloud::DocumentEditorReadAloud(DocumentEditorView& screen, TextToSpeechService* speech,
                                                 Settings& settings, QWidget* barParent)
    : QObject(&screen), m_screen(screen)
{
    DocumentEditorView* s = &screen;
    m_controller = new EditorReadAloudController(
        {[s] { return s->editor(); }, [s] { s->flushPendingEdits(); },
         [s](TextRange caret) { s->expectSelection(caret); },
         [s](const QString& message) { s->reportError(message); }},
        speech, settings, &screen);
    connect(m_controller, &EditorReadAloudController::stateChanged, this, &DocumentEditorReadAloud::refreshBar);

    m_bar = new ReadAloudStrip(barParent);
    m_bar->setObjectName(QStringLiteral("ReadAloudBar"));
    m_bar->setAccessibleName(tr("Read Aloud playback controls"));
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* status = new QVBoxLayout;
    status->setSpacing(6);
    auto* title = new QLabel(tr("Read Aloud"), m_bar);
    title->setFont(AppTheme::Typography::headline());
    m_status = new QLabel(m_bar);
    m_status->setFont(AppTheme::Typography::caption());
    status->addWidget(title);
    status->addWidget(m_status);
    row->addLayout(status);
    row->addStretch(1);
    m_primary = new QToolButton(m_bar);
    m_primary->setObjectName(QStringLiteral("ReadAloudPrimaryButton"));
    m_primary->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_primary, &QToolButton::clicked, this, [this] { m_controller->togglePause(); });
    auto* stop = new QToolButton(m_bar);
    stop->setText(tr("Stop"));
    stop->setIcon(SymbolIcon::icon(u"stop.fill"));
    stop->setToolTip(tr("Stop Read Aloud"));
    stop->setAccessibleName(tr("Stop Read Aloud"));
    stop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(stop, &QToolButton::clicked, this, &DocumentEditorReadAloud::stop);
    row->addWidget(m_primary);
    row->addWidget(stop);
}

void DocumentEditorReadAloud::handlePrimaryAction()
{
    // The caret as it is now: moving it with the keys changes no selection, so the range last
    // reported may still be where a click left it.
    const TextRange caret = m_screen.editor() ? m_screen.editor()->selectedRange() : m_screen.selectedRange();
    m_controller->handlePrimaryAction(caret.location);
}

void DocumentEditorReadAloud::restart(int location)
{
    m_controller->restart(location);
}

void DocumentEditorReadAloud::stop()
{
    m_controller->stop();
}

void DocumentEditorReadAloud::refreshBar()
{
    const PlaybackState state = m_controller->playbackState();
    m_bar->setVisible(state != PlaybackState::idle && !m_screen.showsHistory());
    const bool speaking = state == PlaybackState::speaking;
    m_status->setText(QStringLiteral("%1 \u00B7 %2%")
                          .arg(speaking ? tr("Reading") : tr("Paused"))
                          .arg(int(m_controller->progress() * 100)));
    m_primary->setText(speaking ? tr("Pause") : tr("Resume"));
    m_primary->setIcon(SymbolIcon::icon(speaking ? u"pause.fill" : u"play.fill"));
    const QString label = speaking ? tr("Pause Read Aloud") : tr("Resume Read Aloud");
    m_primary->setToolTip(label);
    m_primary->setAccessibleName(label);
    if (RichTextEditor* editor = m_screen.editor())
        editor->setTTSHideInsertionPoint(speaking);
}

} // namespace mirefell
