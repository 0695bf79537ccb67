/*
 * Counts are kept in two layers: each text block carries its own share as user data, and the
 * shared totals are the sum of those shares. Construction counts the whole document, and each
 * later content change recounts the blocks from the edit's start to the end of what was added. A
 * recount withdraws a block's old share before adding the new one, so the getters read the sums
 * without going through the text.
 */
#include "views/editor/EditorTextCounts.h"

#include "views/editor/DocumentInfoView.h"

#include <QTextBlock>
#include <QTextDocument>

namespace mirefell {

namespace {

// The counts of one paragraph. When the paragraph goes (merged into another, deleted, the whole
// text replaced) its counts leave the totals with it.
class ParagraphCounts : public QTextBlockUserData {
public:
    explicit ParagraphCounts(std::shared_ptr<EditorTextCounts::Totals> totals) : totals(std::move(totals)) {}
    ~ParagraphCounts() override { take(); }
    // Zeroing the share makes a second call harmless, as when the destructor runs after an earlier
    // withdrawal.
    void take()
    {
        totals->words -= words;
        totals->characters -= characters;
        totals->charactersNoSpaces -= charactersNoSpaces;
        words = characters = charactersNoSpaces = 0;
    }
    // Overwrites the share without subtracting it, so take() must come first or the old numbers
    // stay in the totals.
    void give(const DocumentInfoView::Counts& counts)
    {
        words = counts.wordCount;
        characters = counts.characterCount;
        charactersNoSpaces = counts.characterCountNoSpaces;
        totals->words += words;
        totals->characters += characters;
        totals->charactersNoSpaces += charactersNoSpaces;
    }

    std::shared_ptr<EditorTextCounts::Totals> totals;
    qint64 words = 0;
    qint64 characters = 0;
    qint64 charactersNoSpaces = 0;
};

} // namespace

EditorTextCounts::EditorTextCounts(QTextDocument* document, QObject* parent)
    : QObject(parent), m_document(document), m_totals(std::make_shared<Totals>())
{
    recount(0, document->characterCount());
    connect(document, &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        recount(position, position + added);
    });
}

EditorTextCounts::~EditorTextCounts()
{
    // The paragraphs may outlive this object; they keep the totals they subtract from.
}

void EditorTextCounts::recount(int from, int to)
{
    // characterCount() includes the final paragraph separator, so an empty document reports 1 and
    // its last valid position is 0.
    const int end = std::max(0, m_document->characterCount() - 1);
    QTextBlock block = m_document->findBlock(std::min(from, end));
    const QTextBlock last = m_document->findBlock(std::min(std::max(from, to), end));
    while (block.isValid()) {
        // The cast is unchecked: user data on this document's blocks must be a ParagraphCounts.
        auto* counts = static_cast<ParagraphCounts*>(block.userData());
        if (!counts) {
            counts = new ParagraphCounts(m_totals);
            block.setUserData(counts);
        }
        counts->take();
        counts->give(DocumentInfoView::documentCounts(block.text()));
        if (block == last)
            break;
        block = block.next();
    }
}

qint64 EditorTextCounts::wordCount() const
{
    return m_totals->words;
}

qint64 EditorTextCounts::characterCount() const
{
    // One separator between each two paragraphs.
    return m_totals->characters + std::max(0, m_document->blockCount() - 1);
}

qint64 EditorTextCounts::characterCountNoSpaces() const
{
    return m_totals->charactersNoSpaces;
}

} // namespace mirefell
