/*
 * Builds a window-modal dialog with a title field and a rich-text body, and gives both to a save
 * callback supplied by the caller. The same dialog serves new and existing notes: a null note
 * means a new one, which changes the window title, the starting text and the editor's scope. Save
 * runs the callback first and closes the dialog when no failure comes back; otherwise the reason
 * appears in a label above the buttons and the fields stay as they are.
 */
#include "views/main/WorkspaceNoteEditorSheet.h"

#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceNote.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// The body editor's frame: the primary background, rounded, with a faint outline.
class NoteEditorFrame : public QWidget {
public:
    explicit NoteEditorFrame(QWidget* parent) : QWidget(parent)
    {
        // The layout is created here so that the sheet can add its editor through layout(). The
        // margin of 4 keeps the editor clear of the rounded outline.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
        // widget, where it would otherwise be cut at the edges.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, C::backgroundPrimary.resolve(this));
        p.setPen(QPen(C::textSecondary.withOpacity(0.35).resolve(this), 1));
        p.drawPath(path);
    }
};

QFont headlineFont()
{
    return T::headline();
}

} // namespace

// For document "d1" a new note gives "workspace-note-d1-new", and a note with id "n7" gives
// "workspace-note-d1-n7". New notes of one document therefore share a scope.
QString WorkspaceNoteEditorSheet::scopeID(const QString& documentId, const WorkspaceNote* note)
{
    return QStringLiteral("workspace-note-") + documentId + QLatin1Char('-') + (note ? note->id() : QStringLiteral("new"));
}

// The note pointer is kept and handed back on save; the sheet itself writes nothing to the note.
// The note must therefore stay alive as long as the sheet can be saved.
WorkspaceNoteEditorSheet::WorkspaceNoteEditorSheet(const QString& documentId, WorkspaceNote* note, SaveOperation onSave,
                                                   QWidget* parent)
    : QDialog(parent), m_note(note), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("WorkspaceNoteEditorSheet"));
    setWindowTitle(note ? tr("Edit Note") : tr("New Note"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(600, 520);
    resize(680, 600);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(8);
    titleBlock->addWidget(new ThemeLabel(tr("Title"), C::textPrimary, headlineFont(), this));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("noteTitle"));
    m_title->setPlaceholderText(tr("Note title"));
    m_title->setAccessibleName(tr("Note title"));
    m_title->setText(note ? note->title() : tr("Untitled Note"));
    titleBlock->addWidget(m_title);
    column->addLayout(titleBlock);

    column->addWidget(new ThemeLabel(tr("Note"), C::textPrimary, headlineFont(), this));
    auto* frame = new NoteEditorFrame(this);
    m_editor = new RichTextEditor(frame);
    m_editor->setObjectName(QStringLiteral("noteContent"));
    // The scope is fixed when the sheet is built, so a new note keeps its "new" scope for as long
    // as this sheet is open.
    m_editor->setNotificationScopeID(scopeID(documentId, note));
    m_editor->setAutoIndentEnabled(false);
    m_editor->setEditorDarkMode(false);
    // The note's text sits on the sheet's own background, rounded by the frame, in light and dark.
    m_editor->setThemeBackground(C::backgroundPrimary);
    m_editor->setEditable(true);
    m_editor->setAccessibleName(tr("Note content"));
    if (m_editor->textView())
        m_editor->textView()->setAccessibleName(tr("Note content"));
    // A new note leaves the body empty, while its title starts as "Untitled Note".
    if (note)
        m_editor->setAttributedText(note->content(RtfNoteTextCodec::shared()));
    frame->layout()->addWidget(m_editor);
    frame->setMinimumHeight(220);
    column->addWidget(frame, 1);

    auto* info = new QHBoxLayout;
    info->setSpacing(6);
    info->addWidget(new SymbolView(QStringLiteral("info.circle"), 12, C::textSecondary, this), 0, Qt::AlignTop);
    auto* infoText = new ThemeLabel(
        tr("Saved with this manuscript. Notes aren\u2019t included in manuscript exports or AI context."),
        C::textSecondary, T::caption(), this);
    infoText->setWordWrap(true);
    info->addWidget(infoText, 1);
    column->addLayout(info);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("noteSaveError"));
    m_error->setWordWrap(true);
    // Hidden until save() has a reason to show; errorText() relies on this to tell whether there
    // is an error.
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QDialogButtonBox(this);
    m_cancel = new StyledButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelNoteButton"));
    m_save = new StyledButton(tr("Save"), PrimaryButtonStyle{});
    m_save->setObjectName(QStringLiteral("saveNoteButton"));
    // The buttons are created without a parent; adding them to the box gives them one, and the
    // roles let the box order them as the platform does.
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_save, QDialogButtonBox::AcceptRole);
    // Return belongs to the note's text; Save is clicked or reached with Tab.
    m_cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected to save() and not to accept(), so that a failed save can keep the dialog open.
    connect(m_save, &QPushButton::clicked, this, &WorkspaceNoteEditorSheet::save);
    column->addWidget(buttons);
    m_title->setFocus(Qt::OtherFocusReason);
}

QString WorkspaceNoteEditorSheet::errorText() const
{
    // isVisibleTo() asks whether the label would show if the sheet did, so the text can be read
    // even while the sheet itself is not on screen.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void WorkspaceNoteEditorSheet::save()
{
    // The values are read from the fields at each press, so a second try after a failure sends the
    // current text. Without a callback there is no failure to report and the dialog is accepted.
    const std::optional<QString> failure = m_onSave ? m_onSave(m_note, m_title->text(), m_editor->attributedText())
                                                    : std::nullopt;
    if (failure) {
        m_error->setText(*failure);
        m_error->show();
        return;
    }
    accept();
}

} // namespace mirefell
