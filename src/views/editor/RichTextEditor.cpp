#include "views/editor/RichTextEditor.h"

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "theme/DocumentTypography.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/FormatterEdit.h"
#include "services/editor/PasteTextCleanupFormatter.h"
#include "services/editor/ManuscriptSubmissionFormatter.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/editor/PendingEditorContentSyncQuery.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/TextDocumentEditing.h"
#include "theme/Appearance.h"
#include "views/editor/RichPasteTextView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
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

// Whether `converted`, the conversion of `document`, has a character at each of the document's
// positions: no frame (a table) adds positions of its own and every paragraph ends in one
// character. Only then may an edit's paragraphs be converted on their own and put in place.
bool mapsOneToOne(const QTextDocument& document, const AttributedString& converted)
{
    return document.rootFrame()->childFrames().isEmpty() && converted.length() == document.characterCount() - 1;
}

QColor systemYellow(double alpha)
{
    QColor c(255, 204, 0);
    c.setAlphaF(alpha);
    return c;
}

QColor systemOrange(double alpha)
{
    QColor c(255, 149, 0);
    c.setAlphaF(alpha);
    return c;
}

} // namespace

RichTextEditor::RichTextEditor(QWidget* parent, CommandCenter* commands)
    : RichTextEditor(new RichPasteTextView, parent, commands)
{
}

RichTextEditor::RichTextEditor(RichPasteTextView* textView, QWidget* parent, CommandCenter* commands)
    : QWidget(parent), m_commands(commands ? commands : &CommandCenter::shared()), m_textView(textView)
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

    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(publishDelayMilliseconds);
    connect(&m_publishTimer, &QTimer::timeout, this, &RichTextEditor::publish);
    m_holdLimitTimer.setSingleShot(true);
    m_holdLimitTimer.setInterval(maximumHoldMilliseconds);
    connect(&m_holdLimitTimer, &QTimer::timeout, this, &RichTextEditor::publish);
    m_refindTimer.setSingleShot(true);
    m_refindTimer.setInterval(150);
    connect(&m_refindTimer, &QTimer::timeout, this, [this] { highlightMatches(false); });

    connect(m_textView->document(), &QTextDocument::contentsChange, this, &RichTextEditor::onContentsChange);
    connect(m_textView, &QTextEdit::selectionChanged, this, [this] {
        const TextRange range = selectedRange();
        emit selectionChanged(range);
        emit selectedTextChanged(range.length == 0 ? QString() : m_textView->textCursor().selectedText());
    });
    connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, &RichTextEditor::refreshOverlays);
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
    const AttributedString shown = withAppearanceColours(text);
    // The spelling marks were found in the text shown so far: only those in the stretches the
    // new text shares with it at its start and end still name the same words.
    const QString before = plainText();
    m_settingText = true;
    m_textView->fillDocument(shown); // also clears the undo history
    m_settingText = false;
    const QString after = plainText();
    const int shorter = int(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // A mark right beside the changed stretch may name a word the change lengthened: the
    // stretch is taken one character wider on each side.
    const int wideStart = std::max(0, prefix - 1);
    const int wideEnd = std::min(suffix, 1);
    const int replacedLength = int(after.size()) - wideStart - suffix + wideEnd;
    if (!m_misspelled.empty())
        shiftRanges(m_misspelled, wideStart, int(before.size()) - wideStart - suffix + wideEnd, replacedLength);
    if (!m_grammar.empty())
        shiftRanges(m_grammar, wideStart, int(before.size()) - wideStart - suffix + wideEnd, replacedLength);
    m_undoNames.clear();
    // Shown as it was given until the next edit; the first handover after that converts it whole.
    m_cache = shown;
    m_cacheIsConversion = false;
    m_edited = false;
    // The text put in is the host's: the next handover is due once it is edited again.
    document()->setModified(false);
    m_pendingPublish = false;
    m_publishTimer.stop();
    m_holdLimitTimer.stop();
    if (document()->characterCount() - 1 >= selection.end())
        setSelectedRange(selection);
    if (!m_findQuery.isEmpty())
        highlightMatches(false);
    else
        refreshOverlays();
    if (replacedLength > 0)
        emit textReplaced(wideStart, replacedLength);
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
    const int shorter = int(std::min(from.size(), to.size()));
    int prefix = 0;
    while (prefix < shorter && from.at(prefix) == to.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix && from.at(from.size() - 1 - suffix) == to.at(to.size() - 1 - suffix))
        ++suffix;
    // Never split a surrogate pair at either end of the span.
    if (prefix > 0 && from.at(prefix - 1).isHighSurrogate())
        --prefix;
    if (suffix > 0 && from.at(from.size() - suffix).isLowSurrogate())
        --suffix;
    const int removedEnd = int(from.size()) - suffix;
    const AttributedString replacement = after.substring({prefix, int(to.size()) - suffix - prefix});
    QTextCursor c(document());
    c.beginEditBlock();
    replaceRange(c, prefix, removedEnd, withAppearanceColours(replacement));
    c.endEditBlock();
    flushPendingSync();
    return true;
}

AttributedString RichTextEditor::attributedText() const
{
    if (m_cache && m_edited)
        convertEditedParagraphs();
    if (!m_cache) {
        m_cache = textbridge::toAttributedString(*document());
        m_cacheIsConversion = mapsOneToOne(*document(), *m_cache);
    }
    return *m_cache;
}

void RichTextEditor::noteEdited(int position, int removed, int added)
{
    if (!m_cache || !m_cacheIsConversion) {
        m_cache.reset();
        m_edited = false;
        return;
    }
    if (!m_edited) {
        m_edited = true;
        m_editedFrom = position;
        m_editedTo = position + added;
        m_editedDelta = added - removed;
        return;
    }
    // One stretch covering this edit and the earlier ones, in the positions after this edit.
    const auto shifted = [&](int at) {
        if (at >= position + removed)
            return at + added - removed;
        return at <= position ? at : position + added;
    };
    m_editedTo = std::max(shifted(m_editedTo), position + added);
    m_editedFrom = std::min(m_editedFrom, position);
    m_editedDelta += added - removed;
}

void RichTextEditor::convertEditedParagraphs() const
{
    m_edited = false;
    const QTextDocument& doc = *document();
    const int length = doc.characterCount() - 1;
    // The paragraphs around the stretch, one more on each side: a paragraph's terminator takes
    // the character format the next paragraph starts with.
    const int from = std::clamp(m_editedFrom, 0, length);
    const int to = std::clamp(m_editedTo, from, length);
    QTextBlock first = doc.findBlock(from);
    QTextBlock last = doc.findBlock(to);
    if (!first.isValid() || !last.isValid()) {
        m_cache.reset();
        return;
    }
    if (first.previous().isValid())
        first = first.previous();
    if (last.next().isValid())
        last = last.next();
    const int start = first.position();
    const int end = last.next().isValid() ? last.position() + last.length() : length;
    const int keptEnd = end - m_editedDelta;
    const AttributedString piece = textbridge::toAttributedString(doc, first, last);
    // Anything that does not add up (a paragraph end of two characters, a table pasted in, a
    // report of the edit that does not match the text) converts the whole text instead.
    if (!doc.rootFrame()->childFrames().isEmpty() || m_cache->length() + m_editedDelta != length
        || piece.length() != end - start || keptEnd < start || keptEnd > m_cache->length()) {
        m_cache.reset();
        return;
    }
    m_cache->replaceCharacters({start, keptEnd - start}, piece);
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
    if (m_pendingPublish)
        publish();
}

void RichTextEditor::publish()
{
    m_publishTimer.stop();
    m_holdLimitTimer.stop();
    m_pendingPublish = false;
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
    noteEdited(position, removed, added);
    m_pendingPublish = true;
    m_publishTimer.start();
    if (!m_holdLimitTimer.isActive())
        m_holdLimitTimer.start();
    if (removed != added || removed == 0) {
        shiftRanges(m_matches, position, removed, added);
        shiftRanges(m_misspelled, position, removed, added);
        shiftRanges(m_grammar, position, removed, added);
        std::vector<TextRange> one;
        for (auto* range : {&m_highlight, &m_ttsRange}) {
            if (!*range)
                continue;
            one = {**range};
            shiftRanges(one, position, removed, added);
            *range = one.empty() ? std::nullopt : std::optional<TextRange>(one.front());
        }
    }
    if (!m_findQuery.isEmpty())
        m_refindTimer.start();
    emit contentsChanged(position, removed, added);
    emit textEdited();
    QMetaObject::invokeMethod(this, &RichTextEditor::refreshOverlays, Qt::QueuedConnection);
}

void RichTextEditor::shiftRanges(std::vector<TextRange>& ranges, int position, int removed, int added) const
{
    if (ranges.empty())
        return;
    const int delta = added - removed;
    std::vector<TextRange> kept;
    kept.reserve(ranges.size());
    for (const TextRange& r : ranges) {
        if (r.end() <= position) {
            kept.push_back(r);
        } else if (r.location >= position + removed) {
            kept.push_back(TextRange{r.location + delta, r.length});
        }
        // A range the edit touched is dropped; the next pass finds it again if it still holds.
    }
    ranges.swap(kept);
}

void RichTextEditor::setEditable(bool editable)
{
    m_textView->setReadOnly(!editable);
    m_textView->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                                 : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void RichTextEditor::setAutoIndentEnabled(bool enabled)
{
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

void RichTextEditor::applyAppearance()
{
    const bool dark = isDarkEditor();
    QPalette p = m_textView->palette();
    const QColor background = dark ? QColor::fromRgbF(0.18, 0.18, 0.18) : QColor(Qt::white);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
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
}

// ---- overlays -------------------------------------------------------------------------------

void RichTextEditor::refreshOverlays()
{
    // Nothing to show: no layout lookups on the keystroke path.
    if (m_matches.empty() && m_misspelled.empty() && m_grammar.empty() && !m_highlight && !m_ttsRange) {
        if (!m_textView->extraSelections().isEmpty())
            m_textView->setExtraSelections({});
        return;
    }
    QList<QTextEdit::ExtraSelection> selections;
    const int end = document()->characterCount() - 1;
    const QRect view = m_textView->viewport()->rect();
    const int visibleFrom = std::max(0, m_textView->positionAt(view.topLeft()) - 200);
    const int visibleTo = std::min(end, m_textView->positionAt(view.bottomRight()) + 200);
    const auto add = [&](const TextRange& r, const QTextCharFormat& format) {
        if (r.length <= 0 || r.end() > end)
            return;
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(document());
        s.cursor.setPosition(r.location);
        s.cursor.setPosition(r.end(), QTextCursor::KeepAnchor);
        s.format = format;
        selections.append(s);
    };
    const auto addVisible = [&](const std::vector<TextRange>& ranges, const auto& formatFor) {
        auto it = std::lower_bound(ranges.begin(), ranges.end(), visibleFrom,
                                   [](const TextRange& r, int from) { return r.end() < from; });
        for (; it != ranges.end() && it->location <= visibleTo; ++it)
            add(*it, formatFor(int(it - ranges.begin())));
    };
    QTextCharFormat match, current, spelling;
    match.setBackground(systemYellow(0.28));
    current.setBackground(systemOrange(0.38));
    // A single line, not the style's spell-check squiggle (dotted under some styles).
    spelling.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    spelling.setUnderlineColor(QColor(255, 59, 48));
    addVisible(m_misspelled, [&](int) { return spelling; });
    // Grammar findings as the system's checker marks them: a dotted green line.
    QTextCharFormat grammar;
    grammar.setUnderlineStyle(QTextCharFormat::DotLine);
    grammar.setUnderlineColor(QColor(52, 199, 89));
    addVisible(m_grammar, [&](int) { return grammar; });
    addVisible(m_matches, [&](int index) { return index == m_currentMatch ? current : match; });
    if (m_highlight) {
        QTextCharFormat f;
        f.setBackground(systemYellow(0.35));
        add(*m_highlight, f);
    }
    if (m_ttsRange) {
        QTextCharFormat f;
        f.setBackground(systemYellow(0.45));
        add(*m_ttsRange, f);
    }
    m_textView->setExtraSelections(selections);
}

void RichTextEditor::setMisspelledRanges(std::vector<TextRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
    m_misspelled = std::move(ranges);
    refreshOverlays();
}

void RichTextEditor::setGrammarRanges(std::vector<TextRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
    m_grammar = std::move(ranges);
    refreshOverlays();
}

// ---- find -----------------------------------------------------------------------------------

void RichTextEditor::setFindQuery(const DocumentFindQuery& query)
{
    m_findQuery = query;
}

void RichTextEditor::reportFindStatus()
{
    DocumentFindStatus status;
    status.matchCount = int(m_matches.size());
    if (!m_matches.empty())
        status.currentMatchIndex = m_currentMatch;
    emit findStatusChanged(status);
}

DocumentFindStatus RichTextEditor::findStatus() const
{
    DocumentFindStatus status;
    status.matchCount = int(m_matches.size());
    if (!m_matches.empty())
        status.currentMatchIndex = m_currentMatch;
    return status;
}

void RichTextEditor::highlightMatches(bool shouldNavigate)
{
    m_refindTimer.stop();
    const bool criteriaChanged = !m_findQuery.hasSameSearchCriteria(m_lastFindQuery);
    m_lastFindQuery = m_findQuery;
    if (m_findQuery.isEmpty()) {
        m_matches.clear();
        m_currentMatch = 0;
        refreshOverlays();
        reportFindStatus();
        return;
    }
    m_matches = DocumentFindNavigator::matches(document()->toRawText(), m_findQuery);
    if (m_matches.empty() || criteriaChanged)
        m_currentMatch = 0;
    else
        m_currentMatch = std::min(m_currentMatch, int(m_matches.size()) - 1);
    refreshOverlays();
    if (shouldNavigate && !m_matches.empty())
        navigateToRange(m_matches[m_currentMatch]);
    reportFindStatus();
}

void RichTextEditor::clearHighlights()
{
    m_refindTimer.stop();
    m_matches.clear();
    m_currentMatch = 0;
    m_lastFindQuery = DocumentFindQuery{};
    refreshOverlays();
    reportFindStatus();
}

void RichTextEditor::findNextMatch()
{
    const bool hadMatches = !m_matches.empty();
    if (!hadMatches || m_refindTimer.isActive()) {
        highlightMatches(!hadMatches);
        if (!hadMatches || m_matches.empty())
            return;
    }
    m_currentMatch = *DocumentFindNavigator::nextIndex(m_currentMatch, int(m_matches.size()), DocumentFindDirection::next);
    refreshOverlays();
    navigateToRange(m_matches[m_currentMatch]);
    reportFindStatus();
}

void RichTextEditor::findPreviousMatch()
{
    const bool hadMatches = !m_matches.empty();
    if (!hadMatches || m_refindTimer.isActive()) {
        highlightMatches(!hadMatches);
        if (!hadMatches || m_matches.empty())
            return;
    }
    m_currentMatch =
        *DocumentFindNavigator::nextIndex(m_currentMatch, int(m_matches.size()), DocumentFindDirection::previous);
    refreshOverlays();
    navigateToRange(m_matches[m_currentMatch]);
    reportFindStatus();
}

void RichTextEditor::replaceCurrentMatch()
{
    if (m_findQuery.isEmpty() || m_textView->isReadOnly())
        return;
    // Ranges from before a later edit may no longer hold the match: search again first.
    if (m_refindTimer.isActive())
        highlightMatches(false);
    if (m_matches.empty() || m_currentMatch >= int(m_matches.size()))
        return;
    const TextRange r = m_matches[m_currentMatch];
    const QString raw = document()->toRawText();
    const auto still = DocumentFindNavigator::matches(raw.mid(r.location, r.length), m_findQuery);
    if (still.size() != 1 || still.front().length != r.length) {
        highlightMatches(true);
        return;
    }
    QTextCursor c(document());
    c.beginEditBlock();
    c.setPosition(r.location + 1);
    const QTextCharFormat format = c.charFormat(); // the match's first character
    c.setPosition(r.location);
    c.setPosition(r.end(), QTextCursor::KeepAnchor);
    c.insertText(m_findQuery.replacement, format);
    c.endEditBlock();
    highlightMatches(true);
    // A replacement of the same length reads as a format change to the underline's bookkeeping:
    // say that the words there are new.
    if (!m_findQuery.replacement.isEmpty())
        emit textReplaced(r.location, int(m_findQuery.replacement.size()));
}

int RichTextEditor::replaceAllMatches()
{
    if (m_findQuery.isEmpty() || m_textView->isReadOnly())
        return 0;
    // Always from a fresh search, so no stale range is replaced.
    const auto ranges = DocumentFindNavigator::matches(document()->toRawText(), m_findQuery);
    if (ranges.empty()) {
        highlightMatches(false);
        return 0;
    }
    QTextCursor c(document());
    c.beginEditBlock();
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        c.setPosition(it->location + 1);
        const QTextCharFormat format = c.charFormat();
        c.setPosition(it->location);
        c.setPosition(it->end(), QTextCursor::KeepAnchor);
        if (m_findQuery.replacement.isEmpty())
            c.removeSelectedText();
        else
            c.insertText(m_findQuery.replacement, format);
    }
    c.endEditBlock();
    highlightMatches(true);
    // The stretch from the first replacement to the end of the last, in the text as it is now.
    if (!m_findQuery.replacement.isEmpty()) {
        qsizetype grown = 0;
        for (const TextRange& r : ranges)
            grown += m_findQuery.replacement.size() - r.length;
        emit textReplaced(ranges.front().location,
                          int(ranges.back().end() - ranges.front().location + grown));
    }
    return int(ranges.size());
}

// ---- read aloud -----------------------------------------------------------------------------

void RichTextEditor::setTTSHighlightRange(const std::optional<TextRange>& range)
{
    const int end = document()->characterCount() - 1;
    if (range && range->length >= 1 && range->location >= 0 && range->end() <= end) {
        m_ttsRange = range;
        navigateToRange(*range);
    } else {
        m_ttsRange.reset();
    }
    refreshOverlays();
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
