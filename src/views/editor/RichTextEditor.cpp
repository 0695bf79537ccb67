#include "views/editor/RichTextEditor.h"

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "theme/DocumentTypography.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/FormatterEdit.h"
#include "services/editor/ManuscriptSubmissionFormatter.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/editor/PendingEditorContentSyncQuery.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/TextDocumentEditing.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "platform/spelling/SpellChecker.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditorAutocorrection.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace {

using namespace TextDocumentEditing;

bool sameCanonicalText(const QString& a, const QString& b)
{
    if (a.size() == b.size() && (a.constData() == b.constData() || a == b))
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Paragraph terminators as the document counts them: each one a single "\n".
QString withDocumentLineEnds(const QString& s)
{
    bool needed = false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == 0x2029 || u == 0x0085) {
            needed = true;
            break;
        }
    }
    if (!needed)
        return s;
    QString out = s;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    out.replace(QChar(0x2029), u'\n');
    out.replace(QChar(0x0085), u'\n');
    return out;
}

// Near-black, near-white and absent colours follow the editor's appearance instead of being
// written into the text: they are dropped, so the palette's text colour shows them.
AttributedString withAppearanceColours(const AttributedString& text)
{
    bool any = false;
    for (const auto& run : text.runs()) {
        if (run.attributes->foregroundColor) {
            any = true;
            break;
        }
    }
    if (!any)
        return text;
    AttributedString copy = text;
    copy.modifyAttributes({0, copy.length()}, [](TextAttributes& a) {
        if (!a.foregroundColor)
            return;
        const QColor c = a.foregroundColor->toRgb();
        const bool nearBlack = c.redF() < 0.15 && c.greenF() < 0.15 && c.blueF() < 0.15;
        const bool nearWhite = c.redF() > 0.85 && c.greenF() > 0.85 && c.blueF() > 0.85;
        if (nearBlack || nearWhite)
            a.foregroundColor.reset();
    });
    return copy;
}

// Paragraphs without a line spacing of their own take the one of `multiplier`, as the line
// spacing command gives it: extra leading of the size of the paragraph's first character times
// (multiplier - 1).
AttributedString withLineSpacing(const AttributedString& text, double multiplier, double viewSize)
{
    if (multiplier == 1.0 || text.length() == 0)
        return text;
    AttributedString copy = text;
    for (const TextRange& paragraph : text.paragraphRanges()) {
        const std::optional<ParagraphStyle> style = text.paragraphStyle(paragraph);
        if (style && style->lineSpacing != 0)
            continue;
        ParagraphStyle spaced = style.value_or(ParagraphStyle{});
        spaced.lineSpacing = (viewSize > 0 ? viewSize : 12) * (multiplier - 1);
        copy.setParagraphStyle(paragraph, spaced);
    }
    return copy;
}

// How many characters two texts share at their start, and then at their end (the two stretches
// never overlap).
struct SharedEnds {
    int prefix = 0;
    int suffix = 0;
};

SharedEnds sharedEnds(const QString& a, const QString& b)
{
    const int shorter = int(std::min(a.size(), b.size()));
    SharedEnds ends;
    while (ends.prefix < shorter && a.at(ends.prefix) == b.at(ends.prefix))
        ++ends.prefix;
    while (ends.suffix < shorter - ends.prefix && a.at(a.size() - 1 - ends.suffix) == b.at(b.size() - 1 - ends.suffix))
        ++ends.suffix;
    return ends;
}

} // namespace

RichTextEditor::RichTextEditor(QWidget* parent, CommandCenter* commands)
    : RichTextEditor(new RichPasteTextView, parent, commands)
{
    m_textView->useContinuousTextInset();
    // What the author types turns typographic as it goes, and a plain slip of the fingers is
    // put right, by the application's spell checker and within the author's own word lists.
    m_textView->setTypingSubstitutionsEnabled(true);
    m_textView->setSpellingCorrection(
        [](const QString& word) { return autocorrection::confidentCorrection(word, SpellChecker::shared()); });
}

RichTextEditor::RichTextEditor(RichPasteTextView* textView, QWidget* parent, CommandCenter* commands)
    : QWidget(parent)
    , m_commands(commands ? commands : &CommandCenter::shared())
    , m_textView(textView)
    , m_marks(*textView)
    , m_find(*textView, m_marks,
             {[this](const DocumentFindStatus& status) { emit findStatusChanged(status); },
              [this](int position, int length) { emit textReplaced(position, length); },
              [this](int matchCount) { emit findCompleted(matchCount); },
              [this] { handOverOnNextTurn(); }})
    , m_handover(*textView, publishDelayMilliseconds, [this] { publish(); })
{
    m_textView->setParent(this);
    setObjectName(QStringLiteral("RichTextEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);
    m_textView->setFrameShape(QFrame::NoFrame);
    // Text without a font of its own reads at a document's size in both editors.
    m_textView->setFont(DocumentTypography::body());
    m_textView->document()->setDefaultFont(m_textView->font());
    m_textView->document()->setDocumentMargin(16);
    m_textView->setAccessibleName(tr("Document text"));

    connect(m_textView->document(), &QTextDocument::contentsChange, this, &RichTextEditor::onContentsChange);
    // Told once the document has finished the edit (its layout, cursors and undo state updated),
    // so the host may read the text, or even set another, from its handler.
    connect(m_textView->document(), &QTextDocument::contentsChanged, this, &RichTextEditor::onEditEnded);
    connect(m_textView, &QTextEdit::selectionChanged, this, [this] {
        const TextRange range = selectedRange();
        emit selectionChanged(range);
        // The cursor ends each paragraph in U+2029; whoever takes the selection as text (the
        // assistant above all) reads line feeds, as in the document's own plain text.
        emit selectedTextChanged(range.length == 0
                                     ? QString()
                                     : m_textView->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    });
    connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_marks.refresh(); });
    m_findIndicatorTimer.setSingleShot(true);
    m_findIndicatorTimer.setInterval(findIndicatorMilliseconds);
    connect(&m_findIndicatorTimer, &QTimer::timeout, this, [this] {
        m_marks.setFindIndicator(std::nullopt);
        m_marks.refresh();
    });
    connect(&Appearance::shared(), &Appearance::appearanceChanged, this, &RichTextEditor::applyAppearance);
    applyAppearance();
    registerCommandObservers();
}

RichTextEditor::~RichTextEditor()
{
    for (const auto& connection : m_observers)
        CommandCenter::removeObserver(connection);
}

QTextDocument* RichTextEditor::document() const
{
    return m_textView->document();
}

// ---- binding --------------------------------------------------------------------------------

void RichTextEditor::setAttributedText(const AttributedString& text)
{
    if (sameCanonicalText(plainText(), withDocumentLineEnds(text.string())))
        return;
    const TextRange selection = selectedRange();
    const AttributedString shown =
        withLineSpacing(withAppearanceColours(text), m_lineSpacingMultiplier, document()->defaultFont().pointSizeF());
    // The spelling marks were found in the text shown so far: only those in the stretches the
    // new text shares with it at its start and end still name the same words.
    const QString before = plainText();
    m_settingText = true;
    m_textView->fillDocument(shown); // also clears the undo history
    m_settingText = false;
    const QString after = plainText();
    const auto [prefix, suffix] = sharedEnds(before, after);
    // A mark right beside the changed stretch may name a word the change lengthened: the
    // stretch is taken one character wider on each side.
    const int wideStart = std::max(0, prefix - 1);
    const int wideEnd = std::min(suffix, 1);
    const int replacedLength = int(after.size()) - wideStart - suffix + wideEnd;
    m_marks.followReplacement(wideStart, int(before.size()) - wideStart - suffix + wideEnd, replacedLength);
    m_undoNames.clear();
    m_handover.textPutIn(shown);
    // The text put in is the host's: the next handover is due once it is edited again.
    document()->setModified(false);
    if (document()->characterCount() - 1 >= selection.end())
        setSelectedRange(selection);
    if (!m_find.findQuery().isEmpty())
        m_find.highlightMatches(false);
    else
        m_marks.refresh();
    if (replacedLength > 0)
        emit textReplaced(wideStart, replacedLength);
}

void RichTextEditor::setEmptyTextLineSpacing(double lineSpacing)
{
    QTextDocument* text = document();
    if (text->characterCount() > 1 || text->isUndoAvailable() || text->isRedoAvailable())
        return;
    QTextCursor caret = m_textView->textCursor();
    ParagraphStyle style = textbridge::paragraphStyle(caret.blockFormat()).value_or(ParagraphStyle{});
    if (style.lineSpacing != 0)
        return;
    style.lineSpacing = lineSpacing;
    m_settingText = true;
    caret.setBlockFormat(textbridge::blockFormat(style));
    m_settingText = false;
    m_textView->setTextCursor(caret);
    text->clearUndoRedoStacks();
    text->setModified(false);
}

void RichTextEditor::startHistoryHere()
{
    document()->clearUndoRedoStacks();
    m_undoNames.clear();
}

bool RichTextEditor::replaceChangedSpan(const AttributedString& before, const AttributedString& after)
{
    if (m_textView->isReadOnly())
        return false;
    const QString& from = before.string();
    const QString& to = after.string();
    // Positions of `before` must be the editor's positions.
    if (plainText() != from || from == to)
        return false;
    auto [prefix, suffix] = sharedEnds(from, to);
    // Never split a surrogate pair at either end of the span.
    if (prefix > 0 && from.at(prefix - 1).isHighSurrogate())
        --prefix;
    if (suffix > 0 && from.at(from.size() - suffix).isLowSurrogate())
        --suffix;
    const int removedEnd = int(from.size()) - suffix;
    const AttributedString replacement = after.substring({prefix, int(to.size()) - suffix - prefix});
    QTextCursor c = editCursor();
    c.beginEditBlock();
    replaceRange(c, prefix, removedEnd, withAppearanceColours(replacement));
    c.endEditBlock();
    flushPendingSync();
    return true;
}

AttributedString RichTextEditor::attributedText() const
{
    return m_handover.text();
}

QString RichTextEditor::plainText() const
{
    return TextDocumentEditing::plainText(*document());
}

bool RichTextEditor::changedSinceHandover() const
{
    return document()->isModified();
}

void RichTextEditor::flushPendingSync()
{
    if (m_handover.isHolding())
        publish();
}

void RichTextEditor::handOverOnNextTurn()
{
    // Without a pause the edit went over as it ended.
    if (m_handover.pauseMilliseconds() == 0 || !m_handover.isHolding())
        return;
    QTimer::singleShot(0, this, [this] { flushPendingSync(); });
}

void RichTextEditor::publish()
{
    m_handover.release();
    // The marks of a find follow the text as it is handed over.
    m_find.handedOver();
    // The undo stack keeps the modified state: undone back to the last handover, nothing changed.
    if (!changedSinceHandover()) {
        emit pendingSyncDropped();
        return;
    }
    document()->setModified(false);
    emit attributedTextChanged(attributedText());
}

void RichTextEditor::onContentsChange(int position, int removed, int added)
{
    if (m_settingText)
        return;
    m_handover.noteEdit(position, removed, added);
    m_editNoted = true;
    m_marks.followEdit(position, removed, added);
    m_find.textEdited();
    emit contentsChanged(position, removed, added);
    QMetaObject::invokeMethod(this, [this] { m_marks.refresh(); }, Qt::QueuedConnection);
}

void RichTextEditor::onEditEnded()
{
    if (!m_editNoted || m_settingText)
        return;
    m_editNoted = false;
    // Without a pause the edit goes to the host now, inside the keystroke that made it: a kill
    // right after it loses nothing that reached the host.
    if (m_handover.pauseMilliseconds() == 0)
        flushPendingSync();
    emit textEdited();
}

void RichTextEditor::setEditable(bool editable)
{
    m_textView->setReadOnly(!editable);
    m_textView->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                                 : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void RichTextEditor::setAutoIndentEnabled(bool enabled)
{
    // Off, new paragraphs take no first-line indent whatever the application's setting says;
    // on, they follow the setting.
    m_textView->setAutoIndentEnabled(enabled);
    if (!m_lastAutoIndentEnabled) {
        m_lastAutoIndentEnabled = enabled;
        return;
    }
    if (*m_lastAutoIndentEnabled == enabled)
        return;
    m_lastAutoIndentEnabled = enabled;
    applyAutoIndentation(enabled);
}

void RichTextEditor::setEditorDarkMode(bool dark)
{
    m_editorDarkMode = dark;
    applyAppearance();
}

bool RichTextEditor::isDarkEditor() const
{
    return Appearance::isDark() && m_editorDarkMode;
}

void RichTextEditor::setThemeBackground(std::optional<ThemeColor> background)
{
    m_themeBackground = background;
    applyAppearance();
}

void RichTextEditor::applyAppearance()
{
    const bool dark = isDarkEditor();
    QPalette p = m_textView->palette();
    QColor background = dark ? QColor::fromRgbF(0.18, 0.18, 0.18) : QColor(Qt::white);
    QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    if (m_themeBackground) {
        // Resolved against the application's palette, which a switch of appearance has already
        // replaced when it is announced.
        background = m_themeBackground->resolve(QApplication::palette());
        text = AppTheme::Colors::textPrimary.resolve(QApplication::palette());
    }
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::Text, text);
    }
    m_textView->setPalette(p);
    m_textView->viewport()->update();
}

TextRange RichTextEditor::selectedRange() const
{
    const QTextCursor c = m_textView->textCursor();
    return TextRange{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void RichTextEditor::setSelectedRange(TextRange range)
{
    const int end = document()->characterCount() - 1;
    const int location = std::clamp(range.location, 0, end);
    const int length = std::clamp(range.length, 0, end - location);
    QTextCursor c(document());
    c.setPosition(location);
    c.setPosition(location + length, QTextCursor::KeepAnchor);
    m_textView->setTextCursor(c);
    m_textView->revealCaretOnceLaidOut();
}

// ---- marks --------------------------------------------------------------------------------

void RichTextEditor::setMisspelledRanges(std::vector<TextRange> ranges)
{
    m_marks.setMisspelled(std::move(ranges));
    m_marks.refresh();
}

void RichTextEditor::setGrammarRanges(std::vector<TextRange> ranges)
{
    m_marks.setGrammar(std::move(ranges));
    m_marks.refresh();
}

// ---- read aloud -----------------------------------------------------------------------------

void RichTextEditor::setTTSHighlightRange(const std::optional<TextRange>& range)
{
    const int end = document()->characterCount() - 1;
    if (range && range->length >= 1 && range->location >= 0 && range->end() <= end) {
        m_marks.setReadAloud(range);
        navigateToRange(*range);
    } else {
        m_marks.setReadAloud(std::nullopt);
    }
    m_marks.refresh();
}

void RichTextEditor::setTTSHideInsertionPoint(bool hidden)
{
    m_ttsCaretHidden = hidden;
    m_textView->setCursorWidth(hidden ? 0 : 1);
}

void RichTextEditor::syncTTSCaret(const std::optional<TextRange>& placementRange, int placementToken)
{
    if (placementToken == m_lastTTSCaretPlacementToken)
        return;
    m_lastTTSCaretPlacementToken = placementToken;
    if (!placementRange)
        return;
    const int end = document()->characterCount() - 1;
    const int location = std::clamp(placementRange->location, 0, end);
    const int length = std::clamp(placementRange->length, 0, end - location);
    if (selectedRange() != TextRange{location, length})
        setSelectedRange({location, length});
    m_textView->ensureCursorVisible();
}

} // namespace mirefell
