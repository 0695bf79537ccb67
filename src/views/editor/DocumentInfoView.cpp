/*
 * Counts the words and characters of a plain text and shows them in a window-modal dialog,
 * together with figures estimated from them. The counting and estimating functions need no dialog,
 * so a caller can count first and hand over the result. The constructor turns the counts into rows
 * once, and they do not follow later edits. Each row is also kept in a list, from which the
 * displayed labels and values can be read back.
 */
#include "views/editor/DocumentInfoView.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/editor/TabularDigitsLabel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

InfoRowView::InfoRowView(const QString& icon, const QString& label, const QString& value, ThemeColor color,
                         QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("InfoRowTile"));
    tile->setFixedSize(28, 28);
    tile->setAlignment(Qt::AlignCenter);
    // Theme colours are resolved against the parent when there is one, and against the row itself
    // otherwise.
    const QColor tint = color.resolve(parent ? parent : this);
    QColor fill = tint;
    fill.setAlphaF(0.12);
    // HexArgb keeps the alpha in the colour's name; the default format leaves it out and the tile
    // would be painted in the full tint, hiding the symbol drawn in the same colour.
    tile->setStyleSheet(QStringLiteral("#InfoRowTile { background: %1; border-radius: 8px; }").arg(fill.name(QColor::HexArgb)));
    tile->setPixmap(SymbolIcon::pixmap(icon, 16, tint, devicePixelRatioF()));
    row->addWidget(tile);
    m_label = new QLabel(label, this);
    m_label->setFont(AppTheme::Typography::body());
    row->addWidget(m_label);
    row->addStretch(1);
    // The body style with digits of one width, so the counts line up as they change.
    m_value = new TabularDigitsLabel(value, this);
    m_value->setFont(AppTheme::Typography::body());
    QPalette p = m_value->palette();
    p.setColor(QPalette::WindowText, AppTheme::Colors::textSecondary.resolve(parent ? parent : this));
    m_value->setPalette(p);
    row->addWidget(m_value);
}

QString InfoRowView::label() const
{
    return m_label->text();
}

QString InfoRowView::value() const
{
    return m_value->text();
}

// Walks the text once, one grapheme at a time, so a letter with a combining accent counts as one
// character. A word is counted where a non-space follows a space or the start of the text. "Hi
// you" gives 7 characters, 5 without spaces and 2 words, as the double space opens no extra word.
DocumentInfoView::Counts DocumentInfoView::documentCounts(const QString& text)
{
    Counts counts;
    bool inWord = false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary() returns -1 when no boundary is left, which ends the loop. For an empty text
    // that happens at once and the counts stay at zero.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        // The first code unit decides for the whole grapheme, so a carriage return with its line
        // feed is one white-space character.
        const QChar first = text[start];
        const bool space = first.isSpace() || first == QChar::LineSeparator || first == QChar::ParagraphSeparator;
        ++counts.characterCount;
        if (!space)
            ++counts.characterCountNoSpaces;
        if (!space && !inWord)
            ++counts.wordCount;
        inWord = !space;
        start = end;
    }
    // An estimate from the word count, as the reading and speaking times are.
    counts.paragraphCount = estimatedParagraphs(counts.wordCount, counts.characterCount);
    return counts;
}

// One paragraph per full hundred words, plus one: 99 words give 1, 100 give 2 and 250 give 3. An
// empty text still gives 1.
qint64 DocumentInfoView::estimatedParagraphs(qint64 wordCount, qint64 characterCount)
{
    if (characterCount <= 0)
        return 1;
    return std::max<qint64>(1, wordCount / 100 + 1);
}

// Whole minutes at 200 words each, rounded down but never below 1: 399 words give 1 and 400 give
// 2. speakingMinutes() works the same way with 150, so 450 words give 3.
qint64 DocumentInfoView::readingMinutes(qint64 wordCount)
{
    return wordCount < 200 ? 1 : wordCount / 200;
}

qint64 DocumentInfoView::speakingMinutes(qint64 wordCount)
{
    return wordCount < 150 ? 1 : wordCount / 150;
}

DocumentInfoView::DocumentInfoView(qint64 wordCount, qint64 characterCount, qint64 characterCountNoSpaces,
                                   QWidget* parent)
    : DocumentInfoView(Counts{wordCount, characterCount, characterCountNoSpaces,
                              estimatedParagraphs(wordCount, characterCount)},
                       parent)
{
}

DocumentInfoView::DocumentInfoView(const Counts& counts, QWidget* parent)
    : QDialog(parent)
{
    const qint64 wordCount = counts.wordCount;
    const qint64 characterCount = counts.characterCount;
    const qint64 characterCountNoSpaces = counts.characterCountNoSpaces;
    setObjectName(QStringLiteral("DocumentInfoView"));
    setWindowTitle(tr("Document Info"));
    setWindowModality(Qt::WindowModal);
    const auto formatNumber = [](qint64 n) { return QLocale().toString(n); };
    const auto minutes = [](qint64 n) { return QString::number(n) + QStringLiteral(" min"); };

    auto* column = new QVBoxLayout(this);
    applySheetContentPadding(column);
    column->setSpacing(4);
    // Every row goes into both the layout and m_rows, so the order of the addRow() calls is the
    // order in which rows() reports them.
    const auto addRow = [&](const char* icon, const QString& label, const QString& value, ThemeColor color) {
        auto* row = new InfoRowView(QString::fromLatin1(icon), label, value, color, this);
        m_rows << row;
        column->addWidget(row);
    };
    addRow("text.word.spacing", QStringLiteral("Words"), formatNumber(wordCount), AppTheme::Colors::accent);
    addRow("character", QStringLiteral("Characters"), formatNumber(characterCount), AppTheme::Colors::info);
    addRow("character.cursor.ibeam", QStringLiteral("Characters (no spaces)"), formatNumber(characterCountNoSpaces),
           AppTheme::Colors::character);
    addRow("paragraphsign", QStringLiteral("Paragraphs"), QString::number(counts.paragraphCount), AppTheme::Colors::location);
    // A plain heading and not a row, so it does not appear in rows().
    auto* estimated = new QLabel(tr("Estimated Time"), this);
    estimated->setFont(AppTheme::Typography::captionSemibold());
    estimated->setContentsMargins(0, 12, 0, 4);
    column->addWidget(estimated);
    addRow("clock", QStringLiteral("Reading time"), minutes(readingMinutes(wordCount)), AppTheme::Colors::success);
    addRow("waveform", QStringLiteral("Speaking time"), minutes(speakingMinutes(wordCount)), AppTheme::Colors::warning);
    column->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(buttons);
    resize(380, 330);
}

// Reads the texts back from the labels, so the values come formatted as displayed, with the
// locale's digit grouping or the " min" ending, and not as numbers.
QList<QPair<QString, QString>> DocumentInfoView::rows() const
{
    QList<QPair<QString, QString>> result;
    for (const InfoRowView* row : m_rows)
        result << qMakePair(row->label(), row->value());
    return result;
}

} // namespace mirefell
