/*
 * Builds the dictionary window once in its constructor and afterwards redraws it from the
 * manager's current word list. Typing in the search field and the manager's change signals both
 * lead to rebuild(), which picks one of four stacked pages and ends in refreshHeader() for the
 * counts and messages. The methods that change words call the manager, set a message and leave the
 * list to those signals. Import and export run as coroutines that may outlive the window, so they
 * hold it through a QPointer. Colours are resolved to fixed values, so a palette change has to run
 * applyColors(), refreshAddButton() and rebuild() again.
 */
#include "views/proofreading/DictionaryManagementView.h"

#include "views/components/FadeVisibility.h"
#include "views/components/MenuText.h"

#include "services/proofreading/CustomDictionaryManager.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/ActivitySpinner.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include "views/export/ExportSavePanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <cmath>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace mirefell {

namespace Colors = AppTheme::Colors;
namespace Typography = AppTheme::Typography;

namespace {

// The object name is the key by which applyColors() finds these lines again. With a Plain shadow,
// QFrame draws in the WindowText colour, which is the palette role set there.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

// The label starts without a picture. Its symbol and size are stored as properties so that
// applyColors() can draw the pixmap, and redraw it after a theme change, for the labels listed in
// m_symbolLabels. The fixed size keeps the layout from moving when the pixmap arrives.
QLabel* symbolLabel(const QString& symbol, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("symbol", symbol);
    label->setProperty("symbolSize", size);
    label->setFixedSize(size, size);
    return label;
}

QString quoted(const QString& word)
{
    return QStringLiteral("\"") + word + QStringLiteral("\"");
}

// Resolves the colour for this widget and writes it into a copy of the palette, so the other roles
// stay as they were. The result is a fixed colour that does not follow the theme; the caller has
// to set it again after a palette change.
void setColor(QWidget* widget, const ThemeColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color.resolve(widget));
    palette.setColor(QPalette::ButtonText, color.resolve(widget));
    widget->setPalette(palette);
}

// A centred column with default padding; `centredLines` centres the message's own lines too.
QWidget* statePage(const QString& symbol, QLabel* title, QLabel* message, QList<QLabel*>& symbols, QWidget* parent,
                   bool centredLines = true)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addStretch();
    auto* icon = symbolLabel(symbol, 50, page);
    // Handing the icon to the caller's list is what gets it painted, because applyColors() walks
    // that list.
    symbols << icon;
    column->addWidget(icon, 0, Qt::AlignHCenter);
    title->setFont(Typography::headlineSemibold());
    title->setAlignment(Qt::AlignCenter);
    // The title and message may arrive without a parent; adding them to the page's layout makes
    // them children of the page, which then deletes them.
    column->addWidget(title);
    message->setFont(Typography::body());
    message->setWordWrap(true);
    message->setAlignment(centredLines ? Qt::AlignCenter : Qt::AlignLeading | Qt::AlignVCenter);
    // An empty alignment lets the label fill the column, so its centred lines have the full width.
    // With AlignHCenter the label keeps its own width and is centred as a block, which is why
    // fitNoResultsLine() has to give that label a width.
    column->addWidget(message, 0, centredLines ? Qt::Alignment() : Qt::AlignHCenter);
    column->addStretch();
    return page;
}

} // namespace

DictionaryManagementView::DictionaryManagementView(CustomDictionaryManager& manager, QWidget* parent)
    : QDialog(parent), m_manager(manager)
{
    setWindowTitle(tr("Custom Dictionary"));
    setObjectName(QStringLiteral("DictionaryManagementView"));
    setMinimumSize(500, 400);
    setMaximumSize(800, 900);
    // The window is still hidden, so Qt holds back the resize event until just before it is shown.
    // By then the label that resizeEvent() measures exists.
    resize(600, 600);

    // The three choosers are defaults set before any control is wired. Replacing one after
    // construction takes effect at once, because the menu actions look it up at each trigger.
    chooseImportFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Import Dictionary"), QString(),
                                            tr("Text or JSON files (*.txt *.text *.json *.dic *.md *.csv);;All files (*)"));
    };
    chooseExportFile = [this] {
        // Proposed in the author's Documents folder (the home folder when there is none), never
        // in whatever folder the program happened to be started from.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        return ExportSavePanel::ask(this, tr("Export Custom Dictionary"),
                                    QDir(folder).filePath(QStringLiteral("CustomDictionary.txt")),
                                    tr("Text files (*.txt)"), {QStringLiteral("txt")});
    };
    confirmClearAll = [this] {
        QMessageBox box(QMessageBox::Warning, tr("Clear Dictionary"),
                        tr("Are you sure you want to remove all %1 words from your dictionary? This cannot be undone.")
                            .arg(m_manager.learnedWords().size()),
                        QMessageBox::NoButton, this);
        box.setWindowModality(Qt::WindowModal);
        QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        QPushButton* clear = box.addButton(tr("Clear All"), QMessageBox::DestructiveRole);
        // Emptying the dictionary cannot be undone: Return and Escape both keep the words.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        // Closing the box in any other way than by its "Clear All" button gives false, so the
        // words stay.
        return box.clickedButton() == clear;
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar: "Done" in the cancellation place at its leading end, the options menu at the
    // trailing end.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 8, 12, 0);
    auto* done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("dictionaryDoneButton"));
    // Return belongs to the add field, so "Done" never takes it as the default.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    toolbar->addWidget(done);
    toolbar->addStretch();
    m_optionsButton = new QToolButton(this);
    m_optionsButton->setObjectName(QStringLiteral("dictionaryOptionsButton"));
    m_optionsButton->setIcon(SymbolIcon::icon(u"ellipsis.circle"));
    m_optionsButton->setAccessibleName(tr("Dictionary Options"));
    m_optionsButton->setToolTip(tr("Dictionary Options"));
    m_optionsButton->setPopupMode(QToolButton::InstantPopup);
    m_optionsButton->setAutoRaise(true);
    auto* menu = new QMenu(m_optionsButton);
    m_importAction = menu->addAction(SymbolIcon::icon(u"square.and.arrow.down"), tr("Import..."));
    m_exportAction = menu->addAction(SymbolIcon::icon(u"square.and.arrow.up"), tr("Export..."));
    menu->addSeparator();
    m_clearAction = menu->addAction(tr("Clear All"));
    markDestructive(*m_clearAction, u"trash");
    m_optionsButton->setMenu(menu);
    toolbar->addWidget(m_optionsButton);
    column->addLayout(toolbar);
    // An empty function counts as a cancelled choice, just like an empty path, so nothing is
    // imported in either case.
    connect(m_importAction, &QAction::triggered, this, [this] {
        const QString path = chooseImportFile ? chooseImportFile() : QString();
        if (!path.isEmpty())
            importFile(path);
    });
    connect(m_exportAction, &QAction::triggered, this, [this] {
        const QString path = chooseExportFile ? chooseExportFile() : QString();
        if (!path.isEmpty())
            exportTo(path);
    });
    // The question is asked here and not in clearAll(), which empties the dictionary without
    // asking. A missing confirmation function counts as "no".
    connect(m_clearAction, &QAction::triggered, this, [this] {
        if (confirmClearAll && confirmClearAll())
            clearAll();
    });

    // Header: counts on the left, messages on the right.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    auto* counts = new QVBoxLayout;
    counts->setSpacing(4);
    m_countLabel = new QLabel(this);
    m_countLabel->setFont(Typography::headline());
    m_matchingLabel = new QLabel(this);
    m_matchingLabel->setFont(Typography::caption());
    counts->addWidget(m_countLabel);
    counts->addWidget(m_matchingLabel);
    header->addLayout(counts);
    header->addStretch();
    // Makes one message row and hands its icon and text labels back through the two pointer
    // references. These icons stay out of m_symbolLabels because applyColors() gives them the
    // success and error colours instead of the tertiary text colour. The row starts hidden and
    // refreshHeader() decides when it shows.
    const auto messageRow = [this](const QString& symbol, QLabel*& icon, QLabel*& text) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        icon = symbolLabel(symbol, 14, row);
        text = new QLabel(row);
        text->setFont(Typography::caption());
        layout->addWidget(icon);
        layout->addWidget(text);
        row->hide();
        return row;
    };
    m_successRow = messageRow(QStringLiteral("checkmark.circle.fill"), m_successIcon, m_successLabel);
    m_successRow->setObjectName(QStringLiteral("successRow"));
    m_errorRow = messageRow(QStringLiteral("exclamationmark.triangle.fill"), m_errorIcon, m_errorLabel);
    m_errorRow->setObjectName(QStringLiteral("errorRow"));
    // Both messages side by side in the header's one row, the success first.
    header->addWidget(m_successRow);
    header->addWidget(m_errorRow);
    column->addLayout(header);
    column->addWidget(divider(this));

    // Search bar.
    auto* search = new QHBoxLayout;
    search->setContentsMargins(16, 8, 16, 8);
    auto* magnifier = symbolLabel(QStringLiteral("magnifyingglass"), 16, this);
    // The magnifier is still blank here and gets its picture from applyColors() at the end of the
    // constructor.
    m_symbolLabels << magnifier;
    search->addWidget(magnifier);
    m_searchField = new QLineEdit(this);
    m_searchField->setPlaceholderText(tr("Search words"));
    m_searchField->setFont(Typography::body());
    m_searchField->setFrame(false);
    m_searchField->setAccessibleName(tr("Search Learned Words"));
    m_searchField->setAccessibleDescription(tr("Filters the words in your custom dictionary."));
    search->addWidget(m_searchField, 1);
    m_clearSearchButton = new QToolButton(this);
    m_clearSearchButton->setIcon(SymbolIcon::icon(u"xmark.circle.fill"));
    m_clearSearchButton->setAutoRaise(true);
    m_clearSearchButton->setAccessibleName(tr("Clear Search"));
    m_clearSearchButton->setAccessibleDescription(tr("Removes the current dictionary search text."));
    m_clearSearchButton->hide();
    search->addWidget(m_clearSearchButton);
    column->addLayout(search);
    column->addWidget(divider(this));
    // Each change of the text filters again. Clearing through the button goes the same way:
    // clear() emits textChanged, and rebuild() then hides the button.
    connect(m_searchField, &QLineEdit::textChanged, this, &DictionaryManagementView::rebuild);
    connect(m_clearSearchButton, &QToolButton::clicked, m_searchField, &QLineEdit::clear);

    // Content.
    m_content = new QStackedWidget(this);
    m_loadingPage = new QWidget(m_content);
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addWidget(new ActivitySpinner(ControlSize::regular, m_loadingPage), 0, Qt::AlignCenter);
    m_emptyPage = statePage(QStringLiteral("book.closed"), new QLabel(tr("No Custom Words")),
                            new QLabel(tr("Words you add to your dictionary will appear here")), m_symbolLabels,
                            m_content);
    // Created without a text, since rebuild() writes the searched words into it before the page is
    // shown.
    m_noResultsLabel = new QLabel;
    // The line that names the search sits in the centred column but keeps the text's own
    // alignment.
    m_noResultsPage = statePage(QStringLiteral("magnifyingglass"), new QLabel(tr("No Results")), m_noResultsLabel,
                                m_symbolLabels, m_content, false);
    m_list = new QListWidget(m_content);
    m_list->setFrameShape(QFrame::NoFrame);
    // The rows are plain widgets with their own remove button, so the list itself neither selects
    // a row nor takes the keyboard focus.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_content->addWidget(m_loadingPage);
    m_content->addWidget(m_emptyPage);
    m_content->addWidget(m_noResultsPage);
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);
    column->addWidget(divider(this));

    // Add-word section.
    auto* add = new QHBoxLayout;
    add->setContentsMargins(16, 10, 16, 10);
    m_newWordField = new QLineEdit(this);
    m_newWordField->setPlaceholderText(tr("Add new word"));
    m_newWordField->setFont(Typography::body());
    m_newWordField->setAccessibleName(tr("New Dictionary Word"));
    m_newWordField->setAccessibleDescription(tr("Enter a word to add to your custom dictionary."));
    add->addWidget(m_newWordField, 1);
    m_addButton = new QPushButton(tr("Add"), this);
    m_addButton->setObjectName(QStringLiteral("addWordButton"));
    m_addButton->setFont(Typography::font(Typography::TextStyle::subheadline, QFont::DemiBold));
    // A push button in a dialog is an auto-default button unless told otherwise. Return in the
    // field already reaches addNewWord() through returnPressed, so the button must not answer it
    // as well.
    m_addButton->setAutoDefault(false);
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setAccessibleName(tr("Add Word"));
    add->addWidget(m_addButton);
    column->addLayout(add);
    connect(m_newWordField, &QLineEdit::returnPressed, this, &DictionaryManagementView::addNewWord);
    connect(m_newWordField, &QLineEdit::textChanged, this, &DictionaryManagementView::refreshAddButton);
    connect(m_addButton, &QPushButton::clicked, this, &DictionaryManagementView::addNewWord);

    // Both signals rebuild the whole content, so words changed elsewhere in the program appear
    // here too, and the loading page gives way when loading ends.
    connect(&m_manager, &CustomDictionaryManager::learnedWordsChanged, this, &DictionaryManagementView::rebuild);
    connect(&m_manager, &CustomDictionaryManager::isLoadingChanged, this, &DictionaryManagementView::rebuild);

    // Colours come first so that the icons have their pictures when a page is chosen.
    // refreshAddButton() needs its own call, because rebuild() does not touch the add button.
    applyColors();
    rebuild();
    refreshAddButton();
}

// The line is as wide as its text, up to the column's width, and centred there; its lines keep
// their own alignment and a long one wraps at the column's width.
void DictionaryManagementView::fitNoResultsLine()
{
    // Rounding up and adding 2 pixels keeps a fractional text width from wrapping a line that
    // would fit. The 32 is the page's left and right margin of 16 each. In a content area 600
    // wide, a text of 199.3 gives 200 + 2 = 202, while one of 700 is held to 568 and wraps. The
    // lower bound of 1 covers a content area narrower than its margins.
    const int text = int(std::ceil(QFontMetricsF(m_noResultsLabel->font()).horizontalAdvance(m_noResultsLabel->text())));
    const int available = std::max(1, m_content->width() - 32);
    m_noResultsLabel->setFixedWidth(std::min(text + 2, available));
}

void DictionaryManagementView::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The limit depends on the width of the content area, so a wrapped line must be measured again
    // whenever the window changes size.
    fitNoResultsLine();
}

QString DictionaryManagementView::searchText() const
{
    return m_searchField->text();
}

// Matches the search anywhere in a word and keeps the manager's order: "ma" finds both "Mara" and
// "Emma". The text is used as typed, without trimming, so a trailing space has to occur in the
// word too.
QStringList DictionaryManagementView::filteredWords() const
{
    const QString search = searchText();
    if (search.isEmpty())
        return m_manager.learnedWords();
    QStringList words;
    for (const QString& word : m_manager.learnedWords()) {
        if (word.contains(search, Qt::CaseInsensitive))
            words << word;
    }
    return words;
}

// Reads the page that is on top, so it reports the choice of the last rebuild() and not a fresh
// look at the manager. Whatever is not one of the three special pages counts as the list.
QString DictionaryManagementView::contentState() const
{
    if (m_content->currentWidget() == m_loadingPage)
        return QStringLiteral("loading");
    if (m_content->currentWidget() == m_emptyPage)
        return QStringLiteral("empty");
    if (m_content->currentWidget() == m_noResultsPage)
        return QStringLiteral("noResults");
    return QStringLiteral("list");
}

// The order of the cases matters: loading hides everything else, then an empty dictionary, then a
// search without matches. With three words and the search "zz", hasWords is true and words is
// empty, so the page says "No Results" rather than "No Custom Words". The list is refilled just in
// the last case and keeps its old rows while another page covers it.
void DictionaryManagementView::rebuild()
{
    const QStringList words = filteredWords();
    // Taken from the unfiltered list, because export and clear act on the whole dictionary and
    // must stay enabled while a search matches nothing.
    const bool hasWords = !m_manager.learnedWords().isEmpty();
    m_clearSearchButton->setVisible(!searchText().isEmpty());
    m_exportAction->setEnabled(hasWords);
    m_clearAction->setEnabled(hasWords);
    if (m_manager.isLoading()) {
        m_content->setCurrentWidget(m_loadingPage);
    } else if (!hasWords) {
        m_content->setCurrentWidget(m_emptyPage);
    } else if (words.isEmpty()) {
        m_noResultsLabel->setText(tr("No words match \"%1\"").arg(searchText()));
        // The label's text has just changed, so the width fixed for the previous search no longer
        // fits.
        fitNoResultsLine();
        m_content->setCurrentWidget(m_noResultsPage);
    } else {
        // Holds back repainting while the rows are replaced, so the half-filled list is not drawn.
        // It must be switched on again before leaving this branch.
        m_list->setUpdatesEnabled(false);
        m_list->clear();
        const QColor trashColor = Colors::error.resolve(this);
        for (const QString& word : words) {
            // Passing the list to the constructor appends the item, so the rows follow the order
            // of the filtered words.
            auto* item = new QListWidgetItem(m_list);
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(12, 4, 8, 4);
            auto* label = new QLabel(word, row);
            label->setFont(Typography::body());
            // Without this, QLabel would guess the format and could render a word that looks like
            // markup instead of showing its characters.
            label->setTextFormat(Qt::PlainText);
            layout->addWidget(label, 1);
            auto* trash = new QToolButton(row);
            // The colour is baked into the pixmap, which is why a palette change has to rebuild
            // the rows.
            trash->setIcon(QIcon(SymbolIcon::pixmap(u"trash", 16, trashColor, devicePixelRatioF())));
            trash->setAutoRaise(true);
            trash->setToolTip(tr("Remove from dictionary"));
            trash->setAccessibleName(tr("Remove %1").arg(word));
            trash->setAccessibleDescription(tr("Removes this word from your custom dictionary."));
            trash->setObjectName(QStringLiteral("removeWordButton"));
            // The lambda keeps its own copy of the word, since the list it came from is local to
            // this method.
            connect(trash, &QToolButton::clicked, this, [this, word] { removeWord(word); });
            layout->addWidget(trash);
            row->setAccessibleName(word);
            // An item does not take its height from the widget placed on it, so the row's size has
            // to be given to it. It is read after the label and button are in the layout.
            item->setSizeHint(row->sizeHint());
            // The item has no text of its own, because the row widget does the drawing; the word
            // is kept here for code that reads the list.
            item->setData(Qt::UserRole, word);
            m_list->setItemWidget(item, row);
        }
        m_list->setUpdatesEnabled(true);
        m_content->setCurrentWidget(m_list);
    }
    // Runs for each page, since a change of words or search also changes the counts.
    refreshHeader();
}

// Brings counts and messages in line with the current state. Of 40 words with 12 matches it shows
// "40 words" and "12 matching"; when the search matches all 40, or is empty, the second line is
// hidden because it would say nothing new.
void DictionaryManagementView::refreshHeader()
{
    const qsizetype total = m_manager.learnedWords().size();
    m_countLabel->setText(tr("%1 words").arg(total));
    const qsizetype matching = filteredWords().size();
    const bool showMatching = !searchText().isEmpty() && matching != total;
    m_matchingLabel->setText(tr("%1 matching").arg(matching));
    m_matchingLabel->setVisible(showMatching);

    // Must be read before setShown() below, since afterwards a row that has just appeared could
    // not be told from one that was already there, and the timer would not start.
    const bool successWasVisible = fadevisibility::isShown(*m_successRow);
    // A message leaving keeps its text while its row fades out.
    if (m_successMessage)
        m_successLabel->setText(*m_successMessage);
    fadevisibility::setShown(*m_successRow, m_successMessage.has_value());
    // The success message clears itself 2 seconds after its row comes into view; a new message
    // while the row is showing starts no new timer.
    if (m_successMessage && !successWasVisible)
        clearSuccessLater(2000);
    if (m_errorMessage)
        m_errorLabel->setText(*m_errorMessage);
    fadevisibility::setShown(*m_errorRow, m_errorMessage.has_value());
}

// Follows the raw text of the field: one character is enough to enable the button. Called on each
// edit and after a palette change.
void DictionaryManagementView::refreshAddButton()
{
    const bool empty = m_newWordField->text().isEmpty();
    m_addButton->setEnabled(!empty);
    m_addButton->setAccessibleDescription(empty ? tr("Enter a word before adding it.")
                                                : tr("Adds %1 to your custom dictionary.").arg(m_newWordField->text()));
    const QColor foreground = (empty ? Colors::textSecondary : Colors::primaryActionForeground).resolve(this);
    const QColor background = (empty ? Colors::backgroundTertiary : Colors::primaryAction).resolve(this);
    // The style sheet holds fixed colours, so it is written anew each time. HexArgb keeps the
    // alpha of a translucent colour, and the selector relies on the object name given in the
    // constructor.
    m_addButton->setStyleSheet(QStringLiteral("QPushButton#addWordButton { color: %1; background: %2; border: none;"
                                              " border-radius: 12px; padding: 6px 12px; }")
                                   .arg(foreground.name(QColor::HexArgb), background.name(QColor::HexArgb)));
}

void DictionaryManagementView::applyColors()
{
    setColor(m_countLabel, Colors::textPrimary);
    setColor(m_matchingLabel, Colors::textSecondary);
    setColor(m_successLabel, Colors::textSecondary);
    setColor(m_errorLabel, Colors::textSecondary);
    m_successIcon->setPixmap(SymbolIcon::pixmap(u"checkmark.circle.fill", 14, Colors::success.resolve(this), devicePixelRatioF()));
    m_errorIcon->setPixmap(SymbolIcon::pixmap(u"exclamationmark.triangle.fill", 14, Colors::error.resolve(this), devicePixelRatioF()));
    m_clearSearchButton->setIcon(QIcon(SymbolIcon::pixmap(u"xmark.circle.fill", 16, Colors::textTertiary.resolve(this),
                                                          devicePixelRatioF())));
    for (QLabel* label : m_symbolLabels) {
        const int size = label->property("symbolSize").toInt();
        label->setPixmap(SymbolIcon::pixmap(label->property("symbol").toString(), size,
                                            Colors::textTertiary.resolve(this), devicePixelRatioF()));
    }
    // The pages' titles and messages are not kept in fields, so they are found as children. The
    // icons among them are skipped, as they were painted above. QFont::bold() is true for weights
    // above Medium, so a semibold title takes the primary colour and the message the secondary
    // one.
    for (QWidget* page : {m_emptyPage, m_noResultsPage}) {
        const auto labels = page->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            if (!m_symbolLabels.contains(label))
                setColor(label, label->font().bold() ? Colors::textPrimary : Colors::textSecondary);
        }
    }
    const auto dividers = findChildren<QFrame*>(QStringLiteral("divider"));
    for (QFrame* line : dividers) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, Colors::divider.resolve(this));
        line->setPalette(palette);
    }
}

void DictionaryManagementView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A palette event can arrive while the window is still being built. The label is null until
    // then, and the check keeps the calls below from using controls that do not exist yet.
    if (event->type() == QEvent::PaletteChange && m_countLabel) {
        applyColors();
        refreshAddButton();
        rebuild();
    }
}

void DictionaryManagementView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Waits for the next turn of the event loop, so the focus is set after the show has been
    // handled. The field is also the timer's context, so the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, m_searchField, [field = m_searchField] { field->setFocus(Qt::OtherFocusReason); });
}

void DictionaryManagementView::keyPressEvent(QKeyEvent* event)
{
    // Return belongs to the field it was typed in (the add field adds the word, the search field
    // has nothing to submit); the dialog must not pass it on to "Done", which the button box
    // makes the default button, or the window would close before its message is seen.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // The remaining keys keep QDialog's behaviour, so Escape still closes the window.
    QDialog::keyPressEvent(event);
}

// Leaves an error message in place, as the two are independent. The caller starts no timer,
// because refreshHeader() does that when the row appears.
void DictionaryManagementView::setSuccessMessage(const QString& message)
{
    m_successMessage = message;
    refreshHeader();
}

// Starts no timer of its own. A caller that wants the error to vanish follows it with
// clearErrorLater(), choosing how long it stays.
void DictionaryManagementView::setErrorMessage(const QString& message)
{
    m_errorMessage = message;
    refreshHeader();
}

void DictionaryManagementView::clearSuccessLater(int milliseconds)
{
    // Never cancelled: an earlier timer may also clear a newer message, as intended.
    QTimer::singleShot(milliseconds, this, [this] {
        m_successMessage.reset();
        refreshHeader();
    });
}

void DictionaryManagementView::clearErrorLater(int milliseconds)
{
    QTimer::singleShot(milliseconds, this, [this] {
        m_errorMessage.reset();
        refreshHeader();
    });
}

// Adds the trimmed text, so "  Elowen " is learned and reported as "Elowen". A field holding just
// spaces ends at the first check without a message.
void DictionaryManagementView::addNewWord()
{
    const QString trimmed = m_newWordField->text().trimmed();
    if (trimmed.isEmpty())
        return;
    if (!m_manager.isWordLearned(trimmed)) {
        m_manager.learnWord(trimmed);
        setSuccessMessage(tr("Added %1").arg(quoted(trimmed)));
        AppAccessibility::announce(m_successMessage.value_or(tr("Word added.")));
        // Clearing emits textChanged, which disables the button again. In the other branch the
        // text stays, so the author can correct it.
        m_newWordField->clear();
    } else {
        setErrorMessage(tr("%1 is already in dictionary").arg(quoted(trimmed)));
        AppAccessibility::announce(m_errorMessage.value_or(tr("Word is already in dictionary.")));
        clearErrorLater(2000);
    }
}

// The list row goes when the manager signals the change. The message is set whether or not the
// manager held the word.
void DictionaryManagementView::removeWord(const QString& word)
{
    m_manager.unlearnWord(word);
    setSuccessMessage(tr("Removed %1").arg(quoted(word)));
}

// Asks nothing, so a caller has to confirm with the author first, as the menu action does.
void DictionaryManagementView::clearAll()
{
    m_manager.clearAllWords();
    setSuccessMessage(tr("Dictionary cleared"));
}

void DictionaryManagementView::importFile(const QString& path)
{
    // The suffix is what follows the last dot, in any case: "names.JSON" is read as JSON.
    // Everything else, including a file without a suffix, goes to the plain import.
    const bool json = QFileInfo(path).suffix().toLower() == QStringLiteral("json");
    // A coroutine keeps its parameters but not the captures of a temporary lambda, which would be
    // gone after the first suspension. So everything it needs is passed by value. The task is not
    // kept, and the coroutine goes on after this method returns.
    [](QPointer<DictionaryManagementView> self, CustomDictionaryManager* manager, QString path,
       bool json) -> QCoro::Task<void> {
        auto importing = json ? manager->importDictionaryFromJSON(path) : manager->importDictionary(path);
        const auto result = co_await std::move(importing);
        // The window may have been destroyed during the wait. The import itself is finished by
        // then; what is dropped is the message and the signal.
        if (!self)
            co_return;
        if (!result) {
            self->setErrorMessage(tr("Import failed: %1").arg(result.error().message));
            AppAccessibility::announce(self->m_errorMessage.value_or(tr("Dictionary import failed.")));
            self->clearErrorLater(3000);
        } else {
            self->setSuccessMessage(tr("Dictionary imported"));
            AppAccessibility::announce(self->m_successMessage.value_or(tr("Dictionary imported.")));
        }
        // Emitted after the message is set, on failure as well as success, so a listener can read
        // the outcome from the two messages.
        emit self->fileOperationFinished();
    }(this, &m_manager, path, json);
}

void DictionaryManagementView::exportTo(const QString& path)
{
    // Takes its parameters by value and checks the window after the wait for the same reasons as
    // importFile(). The manager is used before the suspension and not after it.
    [](QPointer<DictionaryManagementView> self, CustomDictionaryManager* manager, QString path) -> QCoro::Task<void> {
        auto exporting = manager->exportDictionary(path);
        const auto result = co_await std::move(exporting);
        if (!self)
            co_return;
        if (!result) {
            // Stays until replaced or the window closes.
            self->setErrorMessage(tr("Export failed: %1").arg(result.error().message));
            AppAccessibility::announce(self->m_errorMessage.value_or(tr("Dictionary export failed.")));
        } else {
            self->setSuccessMessage(tr("Dictionary exported"));
            AppAccessibility::announce(self->m_successMessage.value_or(tr("Dictionary exported.")));
        }
        emit self->fileOperationFinished();
    }(this, &m_manager, path);
}

} // namespace mirefell
