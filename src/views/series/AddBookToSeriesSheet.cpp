/*
 * Shows a window-modal list of choices, built once in the constructor, and turns a click into one
 * of the callbacks passed in. The create row runs its callback directly; the import and attach
 * rows go through dismissThenPerform, which rejects the dialog and posts the callback to the event
 * loop. The attach rows carry their own copy of the draft, so the posted work needs nothing from
 * the sheet.
 */
#include "views/series/AddBookToSeriesSheet.h"

#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/RelativeTime.h"
#include "views/home/HomeComponents.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// One list row: an optional symbol, a title and an optional second line, clickable as a whole.
InteractiveCardButton* sheetRow(const QString& symbol, const QString& title, const QString& detail, QWidget* parent)
{
    auto* button = new InteractiveCardButton(10, 10, parent);
    // The row is announced as one control: title "Harbour" with detail "2 hours ago" gives
    // "Harbour, 2 hours ago", and without a detail the title stands alone.
    button->setAccessibleName(detail.isEmpty() ? title : title + QStringLiteral(", ") + detail);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    if (!symbol.isEmpty())
        row->addWidget(new SymbolView(symbol, 18, C::accent, button), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemeLabel(title, C::textPrimary, T::body(), button));
    if (!detail.isEmpty())
        texts->addWidget(new ThemeLabel(detail, C::textSecondary, T::caption(), button));
    row->addLayout(texts, 1);
    button->contentLayout()->addLayout(row);
    return button;
}

ThemeLabel* sectionHeader(const QString& text, QWidget* parent)
{
    return new ThemeLabel(text, C::textSecondary, T::captionSemibold(), parent);
}

} // namespace

AddBookToSeriesSheet::AddBookToSeriesSheet(std::vector<WritingDocument> availableDrafts,
                                           std::optional<WritingDocument> currentDraft,
                                           std::function<void(const WritingDocument&)> onAttach,
                                           std::function<void()> onCreateNewBook,
                                           std::function<void()> onImportExistingBook, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AddBookToSeriesSheet"));
    setWindowTitle(tr("Add Book"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(520, 420);
    resize(580, 500);
    // The current draft has its own row, so it is kept out of the recent ones. The match is by id,
    // so two drafts with the same title stay apart. Given A, B, C with B current, the list is A,
    // C; with no current draft it is A, B, C.
    for (const WritingDocument& draft : availableDrafts)
        if (!currentDraft || draft.id != currentDraft->id)
            m_recent.push_back(draft);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->setSpacing(12);
    outer->addWidget(new ThemeLabel(tr("Add Book"), C::textPrimary, T::headlineSemibold(), this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(sectionHeader(tr("Quick Actions"), list));
    auto* create = sheetRow(QStringLiteral("doc.badge.plus"), tr("Create New Book In This Series"), QString(), list);
    create->setObjectName(QStringLiteral("createNewBookButton"));
    // The screen closes the sheet as part of this choice and starts the book once it has gone.
    connect(create, &QAbstractButton::clicked, this, [onCreateNewBook] {
        // Calling an empty std::function would throw, so a sheet built without this callback
        // ignores the click.
        if (onCreateNewBook)
            onCreateNewBook();
    });
    column->addWidget(create);
    m_create = create;
    auto* import = sheetRow(QStringLiteral("folder.badge.plus"), tr("Import Existing Draft"), QString(), list);
    import->setObjectName(QStringLiteral("importExistingDraftButton"));
    connect(import, &QAbstractButton::clicked, this, [this, onImportExistingBook] { dismissThenPerform(onImportExistingBook); });
    column->addWidget(import);
    m_import = import;
    // Without a current draft the row is left out and m_attachCurrent stays null, so callers of
    // attachCurrentButton() must expect null.
    if (currentDraft) {
        auto* attach = sheetRow(QString(), tr("Attach Current Draft"), currentDraft->title, list);
        attach->setObjectName(QStringLiteral("attachCurrentDraftButton"));
        // currentDraft is a constructor argument and gone by the time of a click, so the draft is
        // copied into the handler. It is copied once more into the action, which may run after the
        // sheet is destroyed.
        connect(attach, &QAbstractButton::clicked, this, [this, onAttach, draft = *currentDraft] {
            dismissThenPerform([onAttach, draft] {
                if (onAttach)
                    onAttach(draft);
            });
        });
        column->addWidget(attach);
        m_attachCurrent = attach;
    }

    column->addSpacing(8);
    column->addWidget(sectionHeader(tr("Recent Ungrouped Drafts"), list));
    // The list can be empty although a draft was passed in: if the one available draft is the
    // current one, the filter above has removed it.
    if (m_recent.empty()) {
        auto* empty = new QWidget(list);
        empty->setObjectName(QStringLiteral("noRecentDrafts"));
        auto* texts = new QVBoxLayout(empty);
        texts->setContentsMargins(0, 8, 0, 8);
        texts->setSpacing(12);
        auto* first = new ThemeLabel(tr("No other ungrouped recent drafts are available right now."), C::textSecondary,
                                     T::body(), empty);
        first->setWordWrap(true);
        auto* second = new ThemeLabel(
            tr("Create a new book here, attach the current draft, or import an existing draft from disk."),
            C::textSecondary, T::bodySmall(), empty);
        second->setWordWrap(true);
        texts->addWidget(first);
        texts->addWidget(second);
        column->addWidget(empty);
    } else {
        // One instant serves the whole loop, so the rows' relative times are measured from the
        // same moment.
        const QDateTime now = QDateTime::currentDateTime();
        for (const WritingDocument& draft : m_recent) {
            auto* row = sheetRow(QString(), draft.title, fullRelativeTime(draft.lastModified.toLocalTime(), now), list);
            row->setObjectName(QStringLiteral("recentDraft:") + draft.id.toString(QUuid::WithoutBraces));
            connect(row, &QAbstractButton::clicked, this, [this, onAttach, draft] {
                dismissThenPerform([onAttach, draft] {
                    if (onAttach)
                        onAttach(draft);
                });
            });
            column->addWidget(row);
            m_recentButtons.push_back(row);
        }
    }
    // The stretch takes the spare height and keeps a short list at the top of the scroll area.
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* done = new StyledButton(tr("Done"));
    done->setObjectName(QStringLiteral("doneButton"));
    buttons->addButton(done, QDialogButtonBox::RejectRole);
    // The button box's own rejected signal is not connected, so this connection is what makes the
    // button close the sheet.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(buttons);
    m_done = done;
    // Focus given to the dialog itself is passed on to the create row.
    setFocusProxy(create);
}

void AddBookToSeriesSheet::dismissThenPerform(std::function<void()> action)
{
    // The callback may open another sheet or a panel: it runs once this one is on its way out.
    QObject* context = parentWidget() ? static_cast<QObject*>(parentWidget()) : static_cast<QObject*>(qApp);
    // The context was picked before this call, and no member is used after it, because closing may
    // lead to the sheet's deletion.
    reject();
    // The context is the parent, or the application when there is none, and not the sheet: Qt
    // drops a single-shot call whose context has been destroyed, so a sheet deleted on closing
    // would take the action with it. If the parent goes first, the action is dropped.
    QTimer::singleShot(0, context, [action = std::move(action)] {
        if (action)
            action();
    });
}

} // namespace mirefell
