/*
 * Builds the strip's buttons and menus and turns formatting presses into commands, posted through
 * one CommandCenter to the bar's current scope id. Plain formatting goes to postFormattingAction,
 * which finds the command name in actionTable; front and back matter and font sizes post a fixed
 * name with a small map of arguments. Both arrangements of the menus, three separate buttons or
 * one Format button, are made once in the constructor and afterwards only shown or hidden. Who
 * chooses between them depends on m_embedded: the bar's own width in resizeEvent, or the host
 * through setCompact.
 */
#include "views/editor/EditorFormattingBar.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/FrontBackMatterTemplateFormatter.h"
#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/MenuText.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace mirefell {

namespace {

struct ActionRow {
    FormattingAction action;
    const char* raw;
    // A view that copies nothing, so it must point at text that lives as long as the table.
    QLatin1String notification;
};

// Ties each action to its raw text and its command name; the lookups below scan it from the top.
// An action added to the enum without a row here still compiles, but toRaw and notificationName
// then give an empty string and fromRaw cannot produce it.
const ActionRow actionTable[] = {
    {FormattingAction::toggleBold, "toggleBold", CommandNames::formatBold},
    {FormattingAction::toggleItalic, "toggleItalic", CommandNames::formatItalic},
    {FormattingAction::applyUnderline, "applyUnderline", CommandNames::formatUnderline},
    {FormattingAction::applyStrikethrough, "applyStrikethrough", CommandNames::formatStrikethrough},
    {FormattingAction::applyHeading, "applyHeading", CommandNames::formatHeading},
    {FormattingAction::applyBody, "applyBody", CommandNames::formatBody},
    {FormattingAction::applyNoIndentParagraph, "applyNoIndentParagraph", CommandNames::formatNoIndentParagraph},
    {FormattingAction::applyBlockQuote, "applyBlockQuote", CommandNames::formatBlockQuote},
    {FormattingAction::applyPoetry, "applyPoetry", CommandNames::formatPoetry},
    {FormattingAction::cleanImportedText, "cleanImportedText", CommandNames::cleanImportedText},
    {FormattingAction::insertSceneBreak, "insertSceneBreak", CommandNames::insertSceneBreak},
    {FormattingAction::insertPageBreak, "insertPageBreak", CommandNames::insertPageBreak},
    {FormattingAction::alignLeft, "alignLeft", CommandNames::formatAlignLeft},
    {FormattingAction::alignCenter, "alignCenter", CommandNames::formatAlignCenter},
    {FormattingAction::alignRight, "alignRight", CommandNames::formatAlignRight},
    {FormattingAction::alignJustify, "alignJustify", CommandNames::formatAlignJustify},
    {FormattingAction::bulletList, "bulletList", CommandNames::formatBulletList},
    {FormattingAction::numberedList, "numberedList", CommandNames::formatNumberedList},
    {FormattingAction::increaseIndent, "increaseIndent", CommandNames::formatIncreaseIndent},
    {FormattingAction::decreaseIndent, "decreaseIndent", CommandNames::formatDecreaseIndent},
};

} // namespace

QToolButton* editorIconButton(const QString& icon, const QString& label, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(SymbolIcon::icon(icon));
    b->setToolTip(label);
    b->setAccessibleName(label);
    b->setAutoRaise(true);
    accessibleControlTarget(b);
    return b;
}

namespace FormattingActions {

QString toRaw(FormattingAction action)
{
    for (const ActionRow& row : actionTable) {
        if (row.action == action)
            return QString::fromLatin1(row.raw);
    }
    return {};
}

// The match is exact and case-sensitive: "toggleBold" gives its action, while "togglebold" or an
// empty string gives nullopt.
std::optional<FormattingAction> fromRaw(const QString& raw)
{
    for (const ActionRow& row : actionTable) {
        if (raw == QLatin1String(row.raw))
            return row.action;
    }
    return std::nullopt;
}

QString notificationName(FormattingAction action)
{
    for (const ActionRow& row : actionTable) {
        if (row.action == action)
            return row.notification;
    }
    return {};
}

} // namespace FormattingActions

// With no center passed in, the bar posts to the shared one, so the post methods use m_commands
// without a null check.
EditorFormattingBar::EditorFormattingBar(const QString& editorScopeID, QWidget* parent, CommandCenter* commands)
    : QWidget(parent), m_scopeID(editorScopeID), m_commands(commands ? commands : &CommandCenter::shared())
{
    setObjectName(QStringLiteral("EditorFormattingBar"));
    setAccessibleName(tr("Formatting"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin is one pixel larger than the top one, which leaves room for the line
    // paintEvent draws along the lower edge.
    row->setContentsMargins(12, 4, 12, 5);
    row->setSpacing(6);
    const auto addButton = [&](const QString& icon, const QString& label, FormattingAction action) {
        QToolButton* b = editorIconButton(icon, label, this);
        // The handler copies action because it runs long after addButton's parameters are gone.
        connect(b, &QToolButton::clicked, this, [this, action] { postFormattingAction(action); });
        row->addWidget(b);
    };
    addButton(QStringLiteral("bold"), tr("Bold"), FormattingAction::toggleBold);
    addButton(QStringLiteral("italic"), tr("Italic"), FormattingAction::toggleItalic);
    addButton(QStringLiteral("underline"), tr("Underline"), FormattingAction::applyUnderline);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(20);
    row->addWidget(divider);

    // Each call to a menu method builds a new menu. The wide buttons and the Format menu therefore
    // have separate sets of items, which post the same commands.
    m_paragraph = menuButton(tr("Paragraph"), QStringLiteral("paragraphsign"), tr("Paragraph formatting"), paragraphMenu());
    m_insert = menuButton(tr("Insert"), QStringLiteral("doc.badge.plus"), tr("Insert into manuscript"), insertionMenu());
    m_fontSize = menuButton(tr("Font Size"), QStringLiteral("textformat.size"), tr("Font size for selected text"), fontSizeMenu());
    // Folded, each submenu keeps the help text its button has when the bar is wide; the menu
    // shows it when the pointer rests on the submenu's entry.
    auto* folded = new QMenu(this);
    // QMenu hides the tooltips of its actions unless this is turned on.
    folded->setToolTipsVisible(true);
    const auto fold = [folded](QMenu* menu, const QString& title, const char* icon, const QString& help) {
        menu->setTitle(title);
        menu->setIcon(SymbolIcon::icon(QString::fromLatin1(icon)));
        // addMenu takes no ownership: the submenus stay children of the bar, while the folded menu
        // itself passes to the Format button in menuButton.
        folded->addMenu(menu);
        menu->menuAction()->setToolTip(help);
    };
    fold(paragraphMenu(), tr("Paragraph"), "paragraphsign", tr("Paragraph formatting"));
    fold(insertionMenu(), tr("Insert"), "doc.badge.plus", tr("Insert into manuscript"));
    fold(fontSizeMenu(), tr("Font Size"), "textformat.size", tr("Font size for selected text"));
    m_format = menuButton(tr("Format"), QStringLiteral("textformat"), QString(), folded);
    // Both arrangements sit in the row at once. A layout gives hidden widgets no room, so the one
    // not in use leaves no gap.
    for (QToolButton* b : {m_paragraph, m_insert, m_fontSize, m_format})
        row->addWidget(b);
    row->addStretch(1);
    QToolButton* help = editorIconButton(QStringLiteral("questionmark.circle"), tr("Help and Guides"), this);
    connect(help, &QToolButton::clicked, this, [] { QDesktopServices::openUrl(QUrl(helpURL)); });
    row->addWidget(help);
    m_help = help;
    // The bar starts in the wide arrangement, until a resize or the host's setCompact chooses
    // again.
    m_format->hide();
}

// Makes a button that opens its menu at once when pressed, and hands the menu over to that button,
// so a menu must not be passed in for two buttons.
QToolButton* EditorFormattingBar::menuButton(const QString& title, const QString& icon, const QString& help, QMenu* menu)
{
    auto* b = new QToolButton(this);
    b->setText(title);
    b->setIcon(SymbolIcon::icon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setToolTip(help);
    b->setAccessibleName(title);
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMinimumHeight(24);
    // setMenu does not take ownership, so the menu is made a child of the button and dies with it.
    // The flags are passed along because setParent without them clears the window flags, and the
    // menu would no longer be a popup.
    menu->setParent(b, menu->windowFlags());
    b->setMenu(menu);
    // The row is borderless: a button shows a bezel only while the pointer is on it. While its
    // menu is open the pointer leaves it for the menu, and the window system reports no leave
    // to the button afterwards, so it would keep the bezel of a hovered button after a choice.
    connect(menu, &QMenu::aboutToHide, b, [b] {
        // The zero delay lets the menu finish closing before the pointer is looked at.
        QTimer::singleShot(0, b, [b] {
            // underMouse only reads the stored hover flag, so the real cursor position is compared
            // with the button. If the pointer did come back to the button, the flag is right and
            // stays.
            if (b->underMouse() && !b->rect().contains(b->mapFromGlobal(QCursor::pos()))) {
                b->setAttribute(Qt::WA_UnderMouse, false);
                b->update();
            }
        });
    });
    return b;
}

QMenu* EditorFormattingBar::paragraphMenu()
{
    auto* menu = new QMenu(this);
    const auto item = [this, menu](const QString& title, const char* icon, FormattingAction action) {
        QAction* a = menu->addAction(SymbolIcon::icon(QString::fromLatin1(icon)), menuText(title));
        connect(a, &QAction::triggered, this, [this, action] { postFormattingAction(action); });
    };
    menu->addSection(tr("Text Style"));
    item(tr("Strikethrough"), "strikethrough", FormattingAction::applyStrikethrough);
    item(tr("Heading"), "textformat.size.larger", FormattingAction::applyHeading);
    item(tr("Body"), "textformat", FormattingAction::applyBody);
    item(tr("No Indent"), "text.alignleft", FormattingAction::applyNoIndentParagraph);
    item(tr("Block Quote"), "quote.opening", FormattingAction::applyBlockQuote);
    item(tr("Poetry / Lyrics"), "text.quote", FormattingAction::applyPoetry);
    menu->addSection(tr("Alignment"));
    item(tr("Align Left"), "text.alignleft", FormattingAction::alignLeft);
    item(tr("Center"), "text.aligncenter", FormattingAction::alignCenter);
    item(tr("Align Right"), "text.alignright", FormattingAction::alignRight);
    item(tr("Justify"), "text.justify", FormattingAction::alignJustify);
    menu->addSection(tr("Lists and Indentation"));
    item(tr("Bullet List"), "list.bullet", FormattingAction::bulletList);
    item(tr("Numbered List"), "list.number", FormattingAction::numberedList);
    item(tr("Increase Indent"), "increase.indent", FormattingAction::increaseIndent);
    item(tr("Decrease Indent"), "decrease.indent", FormattingAction::decreaseIndent);
    menu->addSeparator();
    item(tr("Clean Imported Text"), "wand.and.stars", FormattingAction::cleanImportedText);
    return menu;
}

QMenu* EditorFormattingBar::insertionMenu()
{
    auto* menu = new QMenu(this);
    QAction* scene = menu->addAction(SymbolIcon::icon(u"divide"), tr("Scene Divider"));
    connect(scene, &QAction::triggered, this, [this] { postFormattingAction(FormattingAction::insertSceneBreak); });
    QAction* page = menu->addAction(SymbolIcon::icon(u"arrow.right.to.line.compact"), tr("Page Break"));
    connect(page, &QAction::triggered, this, [this] { postFormattingAction(FormattingAction::insertPageBreak); });
    menu->addSection(tr("Front and Back Matter"));
    for (FrontBackMatterKind kind : FrontBackMatter::allCases()) {
        QAction* a = menu->addAction(FrontBackMatter::menuTitle(kind));
        // The handler works from its captured kind; the data just names the kind on the action
        // itself.
        a->setData(FrontBackMatter::toRaw(kind));
        connect(a, &QAction::triggered, this, [this, kind] { postFrontBackMatter(kind); });
    }
    return menu;
}

QMenu* EditorFormattingBar::fontSizeMenu()
{
    auto* menu = new QMenu(this);
    const std::pair<QString, double> sizes[] = {
        {tr("Title (28pt)"), 28}, {tr("Heading (22pt)"), 22}, {tr("Subheading (18pt)"), 18},
        {tr("Body (17pt)"), 17},  {tr("Caption (14pt)"), 14}, {tr("Footnote (12pt)"), 12},
    };
    for (const auto& [title, size] : sizes) {
        QAction* a = menu->addAction(menuText(title));
        // size refers into the local array, which is gone when this method returns, so the handler
        // gets its own copy.
        connect(a, &QAction::triggered, this, [this, size = size] { postFontSize(size); });
    }
    return menu;
}

// Embedded, the answer is what the host last set. Otherwise the width decides, and the limit
// itself counts as wide: 519 is compact, 520 is not.
bool EditorFormattingBar::isCompact() const
{
    return m_embedded ? m_compact : width() < compactWidth;
}

// Switches between a strip of its own and a part of a host's row. The fold is not changed here;
// setCompact does that while embedded, and resizeEvent otherwise.
void EditorFormattingBar::setEmbedded(bool embedded)
{
    if (m_embedded == embedded)
        return;
    m_embedded = embedded;
    layout()->setContentsMargins(embedded ? QMargins(0, 0, 0, 0) : QMargins(12, 4, 12, 5));
    // Maximum makes the size hint the upper limit, so an embedded bar takes no spare width from
    // the host's other controls.
    setSizePolicy(embedded ? QSizePolicy::Maximum : QSizePolicy::Preferred, QSizePolicy::Preferred);
    update();
}

// The value is stored in either mode, but the buttons follow it only while embedded; a bar on its
// own keeps folding by width.
void EditorFormattingBar::setCompact(bool compact)
{
    m_compact = compact;
    if (!m_embedded)
        return;
    m_format->setVisible(compact);
    for (QToolButton* b : {m_paragraph, m_insert, m_fontSize})
        b->setVisible(!compact);
}

// Adds up size hints for the arrangement asked for, whichever is showing now, so a host can
// compare both before it chooses. Visibility is not consulted for that reason. Wide, the row
// counts eight widgets and seven gaps, 42 pixels at a spacing of 6; folded, it counts six widgets
// and five gaps, 30 pixels.
int EditorFormattingBar::preferredWidth(bool compact) const
{
    const auto* row = static_cast<const QHBoxLayout*>(layout());
    const QMargins margins = row->contentsMargins();
    int width = margins.left() + margins.right();
    int items = 0;
    for (int i = 0; i < row->count(); ++i) {
        QWidget* w = row->itemAt(i)->widget();
        // The stretch before the help button is a layout item without a widget, and it needs no
        // width of its own.
        if (!w)
            continue;
        const bool folded = w == m_format;
        const bool spread = w == m_paragraph || w == m_insert || w == m_fontSize;
        if ((folded && !compact) || (spread && compact))
            continue;
        width += w->sizeHint().width();
        ++items;
    }
    return width + std::max(0, items - 1) * row->spacing();
}

void EditorFormattingBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An embedded bar is no wider than its contents, so its width does not tell how much room the
    // row has; only the host knows that.
    if (m_embedded)
        return;
    const bool compact = isCompact();
    m_format->setVisible(compact);
    for (QToolButton* b : {m_paragraph, m_insert, m_fontSize})
        b->setVisible(!compact);
}

void EditorFormattingBar::paintEvent(QPaintEvent*)
{
    if (m_embedded)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // A line one pixel high on the last row of the strip. It is painted after the background,
    // which would otherwise cover it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider.resolve(this));
}

void EditorFormattingBar::postFormattingAction(FormattingAction action)
{
    // The scope id is read at the moment of posting, so controls made earlier follow a later
    // setEditorScopeID.
    m_commands->post(FormattingActions::notificationName(action), m_scopeID);
}

void EditorFormattingBar::postFrontBackMatter(FrontBackMatterKind kind)
{
    // The kind travels as its raw value under "kind", since one command name serves all the
    // sections.
    m_commands->post(CommandNames::insertFrontBackMatterSection, m_scopeID,
                     QVariantMap{{QStringLiteral("kind"), FrontBackMatter::toRaw(kind)}});
}

void EditorFormattingBar::postFontSize(double size)
{
    // The size travels as a double under "fontSize"; the Title item, for example, sends 28.
    m_commands->post(CommandNames::formatFontSize, m_scopeID, QVariantMap{{QStringLiteral("fontSize"), size}});
}

} // namespace mirefell
