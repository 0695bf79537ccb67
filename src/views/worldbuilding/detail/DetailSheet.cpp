/*
 * Builds and runs a dialog that shows one record and edits it in place, laid out by a descriptor.
 * Reading takes values from the record through the bindings, editing takes them from m_buffers,
 * and m_editing chooses between the two. A page is built when its tab is first shown and kept in
 * m_pages; a change of mode or a save elsewhere drops the pages and builds header, toolbar and
 * current page again. Text typed on a tab reaches the record only when toggleEdit commits the
 * buffers, while the name, the header controls, the pickers and the switches also go through
 * writeDirect at once. m_deleted keeps the save signal from reading a record that is gone.
 */
#include "views/worldbuilding/detail/DetailSheet.h"
#include "views/components/MenuText.h"

#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "views/components/DividerLine.h"
#include "views/components/MirefellReferencePicker.h"
#include "views/components/SegmentButton.h"
#include "views/components/SmallSwitch.h"
#include "views/components/SpokenValueSlider.h"
#include "views/components/WheelFocusGuard.h"
#include "views/story/StorySheetSupport.h"
#include "views/worldbuilding/detail/DetailBlocks.h"
#include "views/worldbuilding/detail/NestedItemCardEditor.h"
#include "models/worldbuilding/CommaList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell::detailsheet {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;
using worldbuilding::BufferBinding;

namespace {

// Absent and empty text both count as nothing to show; a true result also means the optional may
// be dereferenced.
bool filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The same rule for lists: absent or without entries means there are no tags to draw.
bool hasItems(const std::optional<QStringList>& list)
{
    return list && !list->isEmpty();
}

// Gathers the keys a tab's rows may edit, for tabHasUnreadable: the row's own key, the second half
// of each pair in `fields`, and the children's keys by recursion. A grid of ("Age", "age") and
// ("Home", "home") has no key of its own and gives age and home. The caller skips names that have
// no binding.
QStringList editKeys(const std::vector<EditRow>& rows)
{
    QStringList keys;
    for (const EditRow& row : rows) {
        if (!row.key.isEmpty())
            keys << row.key;
        for (const auto& field : row.fields)
            keys << field.second;
        keys << editKeys(row.children);
    }
    return keys;
}

// The keys of the pickers and switches among the rows, those in cells included.
void collectDirectKeys(const std::vector<EditRow>& rows, QStringList& keys)
{
    for (const EditRow& row : rows) {
        // Text rows must stay out of this list. Their edits live only in the buffers until "Save",
        // and syncDirectBuffers would replace them with the stored text.
        if (row.kind == EditRow::Kind::picker || row.kind == EditRow::Kind::toggle)
            keys << row.key;
        collectDirectKeys(row.children, keys);
    }
}

// A tab's (or a section's) empty state: its symbol, a title and a line telling what to add.
QWidget* placeholderPanel(const QString& symbol, const QString& title, const QString& detail, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("placeholder"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 24, 0, 24);
    v->setSpacing(8);
    // Symbol and detail are optional; an empty one adds no widget, so it leaves no gap in the
    // panel.
    if (!symbol.isEmpty()) {
        auto* icon = new QLabel(panel);
        SymbolIcon::showOnLabel(icon, symbol, 36, C::textTertiary);
        icon->setAlignment(Qt::AlignCenter);
        v->addWidget(icon);
    }
    auto* heading = new ThemeLabel(title, C::textSecondary, T::headlineSemibold(), panel);
    heading->setObjectName(QStringLiteral("emptyStateText"));
    heading->setAlignment(Qt::AlignCenter);
    v->addWidget(heading);
    if (!detail.isEmpty()) {
        auto* line = new ThemeLabel(detail, C::textTertiary, T::body(), panel);
        line->setObjectName(QStringLiteral("emptyStateDetail"));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        v->addWidget(line);
    }
    return panel;
}

// Makes a box with a vertical layout without margins and gives back both, the layout through
// `layout`, which must not be null. The box belongs to `parent`, but the caller still has to place
// it in a layout.
QWidget* column(QWidget* parent, int spacing, QVBoxLayout** layout)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    *layout = v;
    return box;
}

} // namespace

// Builds the lasting frame once: toolbar, scroll area, header host, tab bar and page host. What
// depends on the mode or the record is filled in by the three calls at the end and refilled later.
// The context and the record are not copied, so both must outlive the sheet. The buffers are made
// from m_descriptor because the parameter has been moved from, so m_descriptor has to be
// initialised before them.
DetailSheet::DetailSheet(DetailSheetDescriptor descriptor, store::ModelContext& context, store::Record& record,
                         QWidget* parent)
    : QDialog(parent),
      m_descriptor(std::move(descriptor)),
      m_context(context),
      m_record(record),
      m_buffers(m_descriptor.bindings ? m_descriptor.bindings() : std::vector<BufferBinding>{})
{
    setObjectName(QStringLiteral("worldbuildingDetailSheet"));
    setWindowModality(Qt::WindowModal);
    // The wheel scrolls the sheet past the header's pickers and sliders and the tabs' fields.
    WheelFocusGuard::install(this);
    // Equal sizes mean a sheet that cannot be resized; otherwise `size` is just the size it opens
    // at.
    if (m_descriptor.minimumSize == m_descriptor.size) {
        setFixedSize(m_descriptor.size);
    } else {
        setMinimumSize(m_descriptor.minimumSize);
        resize(m_descriptor.size);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    m_done = m_descriptor.doneHasSymbol ? new QPushButton(SymbolIcon::icon(u"checkmark"), tr("Done"), this)
                                        : new QPushButton(tr("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    // Push buttons in a dialog are auto-default, so Return in a text field would press one. Both
    // toolbar buttons turn that off.
    m_done->setAutoDefault(false);
    // "Done" commits nothing: text that is only in the buffers is dropped, while values that went
    // through writeDirect stay in the record.
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("navigationTitle"));
    m_title->setFont(T::headlineSemibold());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_primary = new QPushButton(this);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setAutoDefault(false);
    connect(m_primary, &QPushButton::clicked, this, &DetailSheet::toggleEdit);
    toolbar->addWidget(m_done);
    toolbar->addWidget(m_title, 1);
    toolbar->addWidget(m_primary);
    outer->addLayout(toolbar);

    // The tabs stand either inside the scrolling column under the header, or (where the header
    // belongs to the first tab) fixed above the scrolling tab content, so they never move while
    // the author switches tabs or scrolls a long tab.
    const bool tabsFixed = m_descriptor.headerOnFirstTabOnly;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("detailScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Window);
    auto* main = new QVBoxLayout(content);
    main->setContentsMargins(20, 20, 20, 20);
    main->setSpacing(20);

    m_header = new QWidget(content);
    m_header->setObjectName(QStringLiteral("detailHeader"));
    // rebuildHeader casts this layout back to QHBoxLayout without asking, so the header's layout
    // has to stay of that type.
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    main->addWidget(m_header);
    if (m_descriptor.header.dividerBelow) {
        m_headerDivider = new QFrame(content);
        m_headerDivider->setObjectName(QStringLiteral("headerDivider"));
        m_headerDivider->setFrameShape(QFrame::HLine);
        m_headerDivider->setFrameShadow(QFrame::Plain);
        m_headerDivider->setForegroundRole(QPalette::Mid);
        main->addWidget(m_headerDivider);
    }

    // The parent follows the place: the dialog when the bar stands above the scroll area, the
    // scrolled content when it moves along with it.
    m_tabBar = new QWidget(tabsFixed ? static_cast<QWidget*>(this) : content);
    m_tabBar->setObjectName(QStringLiteral("tabBar"));
    m_tabBar->setAccessibleName(m_descriptor.tabPickerTitle);
    auto* tabRow = new QHBoxLayout(m_tabBar);
    tabRow->setContentsMargins(tabsFixed ? QMargins(12, 8, 12, 8) : QMargins());
    tabRow->setSpacing(0);
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    // Segmented tabs keep their natural width and are centred by a stretch at each end. In the
    // other presentation the tabs share the full width equally.
    const bool segmented = m_descriptor.presentation == DetailSheetDescriptor::Presentation::segmented;
    if (segmented)
        tabRow->addStretch(1);
    for (int i = 0; i < int(m_descriptor.tabs.size()); ++i) {
        // The segments stand edge to edge: one segmented control titled "Tab".
        auto* button = new SegmentButton(m_tabBar);
        button->setText(m_descriptor.tabs[i].label);
        button->setObjectName(QStringLiteral("tab_%1").arg(i));
        button->setAccessibleName(m_descriptor.tabs[i].label);
        button->setAccessibleDescription(tr("Tab"));
        if (!segmented)
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (!m_descriptor.tabs[i].icon.isEmpty()) {
            // Icons widen the segments: the row shares the width out instead of overflowing it.
            button->setSymbol(m_descriptor.tabs[i].icon);
            // With Ignored the row no longer asks for the width of the label, so the tooltip
            // carries the label in full.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            button->setToolTip(m_descriptor.tabs[i].label);
        }
        // The tab's index serves as the button's id and as the key in m_pages, so all three must
        // stay in step.
        m_tabs->addButton(button, i);
        tabRow->addWidget(button, segmented ? 0 : 1);
    }
    if (segmented)
        tabRow->addStretch(1);
    // idClicked is sent for clicks only, so selectTab can check a button itself without being
    // called a second time.
    connect(m_tabs, &QButtonGroup::idClicked, this, &DetailSheet::selectTab);
    if (tabsFixed) {
        outer->addWidget(m_tabBar);
        auto* rule = new DividerLine(Qt::Horizontal, this);
        rule->setObjectName(QStringLiteral("tabBarDivider"));
        outer->addWidget(rule);
    } else {
        main->addWidget(m_tabBar);
    }

    m_tabHost = new QWidget(content);
    m_tabColumn = new QVBoxLayout(m_tabHost);
    m_tabColumn->setContentsMargins(0, 0, 0, 0);
    m_tabColumn->setSpacing(0);
    main->addWidget(m_tabHost);
    main->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    // A change saved elsewhere in the window shows at once while the sheet is reading.
    connect(&m_context, &store::ModelContext::didSave, this, [this] {
        // A deleted record must not be read, and a rebuild while editing would take away the field
        // being typed in. A signal sent during the sheet's own "Save" finds m_editing still true
        // and is skipped here; toggleEdit rebuilds the sheet afterwards.
        if (m_deleted || m_editing)
            return;
        if (m_record.isDeleted()) {
            // Set before closing, so that another save signal arriving meanwhile does not read the
            // record.
            m_deleted = true;
            reject();
            return;
        }
        // The kept pages show old values, so all of them go. showTab then builds just the selected
        // one again, and the others follow when their tabs are opened.
        dropPages();
        rebuildHeader();
        refreshToolbar();
        showTab();
    });

    rebuildHeader();
    refreshToolbar();
    selectTab(0);
}

DetailSheet::~DetailSheet() = default;

QAbstractButton* DetailSheet::tabButton(int index) const
{
    return m_tabs->button(index);
}

QMessageBox* DetailSheet::deleteConfirmation() const
{
    return m_confirmation;
}

QWidget* DetailSheet::currentPage() const
{
    // Null when the selected tab has no page, as in a sheet whose descriptor has no tabs.
    return m_pages.value(m_selectedTab);
}

void DetailSheet::selectTab(int index)
{
    // An index out of range falls back to the first tab: with three tabs, both -1 and 3 become 0.
    // With no tabs at all the button lookup finds nothing and showTab returns early.
    if (index < 0 || index >= int(m_descriptor.tabs.size()))
        index = 0;
    // Another tab is another page: it opens at its top, not at the place the last one was read.
    if (index != m_selectedTab && m_descriptor.headerOnFirstTabOnly)
        m_scroll->verticalScrollBar()->setValue(0);
    m_selectedTab = index;
    if (QAbstractButton* button = m_tabs->button(index))
        button->setChecked(true);
    showTab();
}

void DetailSheet::showTab()
{
    if (m_descriptor.tabs.empty())
        return;
    // The other pages are hidden, not destroyed, so their fields still hold cursor and text when
    // the author comes back to them.
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (it.key() != m_selectedTab)
            it.value()->hide();
    if (m_descriptor.headerOnFirstTabOnly)
        m_header->setVisible(m_selectedTab == 0);
    // A tab's own inset counts when it is 0 or more; a negative one stands for the sheet's value.
    // With an inset of -1 and a tabInset of 20, all four margins become 20; with an inset of 0
    // they vanish. The margins belong to the whole scrolled column, so a header inside it moves
    // too.
    const int inset = m_descriptor.tabs[m_selectedTab].inset;
    m_scroll->widget()->layout()->setContentsMargins(QMargins() + (inset >= 0 ? inset : m_descriptor.tabInset));
    // Asks whether the header would be visible once the sheet is. isVisible would say no while the
    // dialog is not yet on screen, as during the constructor's call, and the divider would be
    // hidden by mistake.
    if (m_headerDivider)
        m_headerDivider->setVisible(m_header->isVisibleTo(this));
    QWidget* page = m_pages.value(m_selectedTab);
    // Built on first use and recorded in m_pages, which is how later calls find the page to show,
    // hide or drop it.
    if (!page) {
        page = buildPage(m_selectedTab);
        m_pages.insert(m_selectedTab, page);
        m_tabColumn->addWidget(page);
    }
    page->show();
}

void DetailSheet::dropPages()
{
    // The bound fields sit on the pages dropped here, so their list is emptied too; bindField
    // fills it again as new pages are built.
    m_fields.clear();
    for (QWidget* page : std::as_const(m_pages)) {
        m_tabColumn->removeWidget(page);
        page->hide();
        page->setParent(nullptr);
        // Deletion waits for the event loop, because the call may have started in a signal of a
        // widget on this page. Hidden and without a parent, the old page is meanwhile neither
        // drawn nor found by findChild.
        page->deleteLater();
    }
    m_pages.clear();
}

QString DetailSheet::navigationTitle() const
{
    return m_title->text();
}

// Gives the descriptor's callbacks one way to read values in both modes. The mode is settled when
// this is called, so a new set is needed after m_editing changes. Each function looks its value up
// when it is called, so within one mode a set follows later edits. The functions hold `this` and
// must not outlive the sheet.
HeaderValues DetailSheet::headerValues() const
{
    HeaderValues values;
    if (m_editing) {
        values.text = [this](const QString& key) { return m_buffers.text(key); };
        values.flag = [this](const QString& key) { return m_buffers.flag(key); };
        values.number = [this](const QString& key) { return m_buffers.number(key); };
    } else {
        auto load = [this](const QString& key) {
            const BufferBinding* binding = m_buffers.binding(key);
            // A key without a binding gives a default value instead of failing.
            return binding ? binding->load(m_record) : worldbuilding::BufferValue{};
        };
        values.text = [load](const QString& key) { return load(key).text; };
        values.flag = [load](const QString& key) { return load(key).flag; };
        values.number = [load](const QString& key) { return load(key).number; };
    }
    return values;
}

void DetailSheet::refreshToolbar()
{
    const worldbuilding::ReadPass pass;
    // Both titles follow the name, which comes from the buffer while editing. The name field calls
    // this after each change, so the titles keep up with the typing.
    const QString title = headerValues().text(m_descriptor.header.nameKey);
    m_title->setText(title);
    setWindowTitle(title);
    m_primary->setText(m_editing ? tr("Save") : tr("Edit"));
}

// Lists the keys whose controls write to the record at once: the name, the header's controls, and
// the pickers and switches of the tabs. Before a save syncDirectBuffers replaces their buffers
// with the record's values, so a key may stand here only if its control calls writeDirect.
// Otherwise its edit would be lost on "Save".
QStringList DetailSheet::directKeys() const
{
    QStringList keys{m_descriptor.header.nameKey};
    for (const HeaderControl& control : m_descriptor.header.controls)
        keys << control.key;
    for (const TabSpec& tab : m_descriptor.tabs)
        collectDirectKeys(tab.edit, keys);
    return keys;
}

void DetailSheet::writeDirect(const QString& key)
{
    // The name, the kinds, the flags and the sliders edit the record itself, not a copy: "Done"
    // keeps what was changed there, and the context's next save (the autosave, or "Save")
    // stores it.
    const BufferBinding* binding = m_buffers.binding(key);
    // The new value is taken from the buffer, so callers must set the buffer first. A key without
    // a binding, or a binding without `write`, is left alone.
    if (binding && binding->write)
        binding->write(m_record, m_buffers.value(key));
}

void DetailSheet::syncDirectBuffers()
{
    const worldbuilding::ReadPass pass;
    for (const QString& key : directKeys()) {
        const BufferBinding* binding = m_buffers.binding(key);
        if (!binding || !binding->load)
            continue;
        // Text, flag and number are all copied, so the kind of value need not be known here. If a
        // buffer still holds A while the record has since become B, this makes the buffer B, and
        // the commit that follows cannot turn the record back to A.
        const worldbuilding::BufferValue stored = binding->load(m_record);
        m_buffers.setText(key, stored.text);
        m_buffers.setFlag(key, stored.flag);
        m_buffers.setNumber(key, stored.number);
    }
}

void DetailSheet::bindField(QWidget* field, const QString& key)
{
    // Several widgets may be listed under one key. Call this after the field has its first text,
    // or filling it would count as typing.
    m_fields.insert(key, field);
    auto changed = [this, field, key](const QString& text) {
        m_buffers.setText(key, text);
        // One buffer may be shown by fields on more than one tab; they all show what was typed.
        for (const QPointer<QWidget>& other : m_fields.values(key)) {
            // The guarded pointer is null once its widget is gone. The field being typed in is
            // skipped, as it already shows the text.
            if (!other || other == field)
                continue;
            // Without the blocker the other field would report the new text as typing, and its
            // handler would go through all the fields again. The comparison below leaves a field
            // that already matches alone, which keeps its cursor where it is.
            const QSignalBlocker block(other);
            if (auto* line = qobject_cast<QLineEdit*>(other); line && line->text() != text)
                line->setText(text);
            else if (auto* box = qobject_cast<QPlainTextEdit*>(other); box && box->toPlainText() != text)
                box->setPlainText(text);
        }
    };
    if (auto* line = qobject_cast<QLineEdit*>(field))
        connect(line, &QLineEdit::textChanged, this, changed);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(field))
        connect(box, &QPlainTextEdit::textChanged, this, [box, changed] { changed(box->toPlainText()); });
}

void DetailSheet::refreshKindColouredPages()
{
    // Only cards take a colour from the header's kind; rebuilding from the buffers loses nothing.
    bool coloured = false;
    // A card with `addColorOf` is the sign that a page depends on the header's kind. Sheets
    // without one keep their pages, and with them the focus and the scroll position.
    for (const TabSpec& tab : m_descriptor.tabs)
        for (const EditRow& row : tab.edit)
            coloured = coloured || (row.card && row.card->addColorOf);
    if (!coloured)
        return;
    m_fields.clear();
    dropPages();
    showTab();
}

void DetailSheet::rebuildHeader()
{
    const worldbuilding::ReadPass pass;
    auto* row = static_cast<QHBoxLayout*>(m_header->layout());
    // The row holds just the emblem and the info box; the header's other widgets are children of
    // that box and go with it. Deletion of the widgets is put off because a signal from one of
    // them may still be running. The layout item is not a QObject and is deleted at once.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const HeaderSpec& blueprint = m_descriptor.header;
    m_emblem = new DetailEmblem(m_header);
    m_emblem->setObjectName(QStringLiteral("emblem"));
    // A side of 0 keeps the emblem's own measures: a circle of 64, a symbol of 28 and an opacity
    // of 0.3.
    if (blueprint.emblemSide > 0)
        m_emblem->setMeasures(blueprint.emblemSide, blueprint.emblemSymbolSize, blueprint.emblemOpacity);
    // The pickers keep a copy of this function after rebuildHeader has returned. It therefore
    // captures nothing but `this` and fetches the blueprint and the values anew on each call,
    // never through the local references.
    auto paintEmblem = [this] {
        const HeaderSpec& blueprint = m_descriptor.header;
        const HeaderValues values = headerValues();
        // Each of these callbacks is optional. Without a gradient both colour names are empty, and
        // without `iconColor` the symbol takes the gradient's first colour.
        const auto colours = blueprint.gradient ? blueprint.gradient(values) : std::pair<QString, QString>();
        m_emblem->set(blueprint.icon ? blueprint.icon(values) : QString(), colours.first, colours.second,
                      blueprint.iconColor ? blueprint.iconColor(values) : colours.first);
    };
    paintEmblem();
    row->addWidget(m_emblem, 0, Qt::AlignVCenter);

    QVBoxLayout* info = nullptr;
    QWidget* infoBox = column(m_header, 6, &info);
    row->addWidget(infoBox, 1, Qt::AlignVCenter);
    const HeaderValues values = headerValues();

    if (m_editing) {
        // The text is given at construction, before the handler is connected, so building the
        // header does not write the name to the record.
        auto* name = new QLineEdit(m_buffers.text(blueprint.nameKey), infoBox);
        name->setObjectName(QStringLiteral("nameField"));
        if (blueprint.plainNameField) {
            // A plain field: neither border nor a field's own surface, the name on the sheet.
            name->setFrame(false);
            QPalette plain = name->palette();
            plain.setColor(QPalette::Base, Qt::transparent);
            name->setPalette(plain);
        }
        name->setPlaceholderText(blueprint.namePlaceholder);
        name->setAccessibleName(blueprint.namePlaceholder);
        name->setFont(T::displaySmall());
        connect(name, &QLineEdit::textChanged, this, [this, key = blueprint.nameKey](const QString& text) {
            // The order matters: writeDirect copies the buffer to the record, and refreshToolbar
            // reads the name from the buffer.
            m_buffers.setText(key, text);
            writeDirect(key);
            refreshToolbar();
        });
        info->addWidget(name);
        // Texts before the pickers that follow the header's kinds ("Constructed •").
        auto leadings = std::make_shared<
            std::vector<std::pair<QPointer<QLabel>, std::function<std::pair<QString, QString>(const HeaderValues&)>>>>();
        std::map<int, QHBoxLayout*> rows;
        for (const HeaderControl& control : blueprint.controls) {
            // A new map entry starts as null, and since `line` is a reference, assigning it stores
            // the layout in the map. The layout is added on first use, so controls listed with
            // rows 1, 0, 1 put row 1 on top. The first control also settles the spacing of its
            // row.
            QHBoxLayout*& line = rows[control.row];
            if (!line) {
                line = new QHBoxLayout;
                // A row of end labels around a slider keeps the platform's spacing; the slider
                // fills what is left of it.
                const bool scale = control.kind == HeaderControl::Kind::slider && !control.leftLabel.isEmpty();
                if (!scale)
                    line->setSpacing(control.rowSpacing);
                info->addLayout(line);
            }
            switch (control.kind) {
            case HeaderControl::Kind::picker: {
                const QFont font = control.small ? T::captionSmall() : T::bodySmall();
                if (control.leading) {
                    const auto [text, colour] = control.leading(values);
                    auto* lead = new ThemeLabel(text, colour.isEmpty() ? C::textSecondary : ThemeColor::named(colour), font, infoBox);
                    lead->setObjectName(QStringLiteral("headerLeading"));
                    lead->setTextFormat(Qt::PlainText);
                    line->addWidget(lead);
                    line->addWidget(new ThemeLabel(QStringLiteral("•"), C::textTertiary, font, infoBox));
                    // The pickers' handlers share this list, so an earlier picker also updates
                    // texts that were added after its handler was connected.
                    leadings->emplace_back(lead, control.leading);
                }
                if (control.titled) {
                    auto* title = new ThemeLabel(control.label, C::textSecondary, font, infoBox);
                    title->setObjectName(QStringLiteral("pickerTitle"));
                    title->setTextFormat(Qt::PlainText);
                    line->addWidget(title);
                }
                auto* picker = new QComboBox(infoBox);
                picker->setFont(font);
                picker->setObjectName(control.key);
                picker->setAccessibleName(control.label);
                for (const auto& option : control.options)
                    picker->addItem(option.second, option.first);
                // An entry shows the option's label and carries the stored value as its data. A
                // value that no option offers shows the default instead, but buffer and record
                // keep it until the author chooses. If the default is not offered either, the
                // index stays -1 and the picker shows no choice.
                int index = picker->findData(m_buffers.text(control.key));
                if (index < 0)
                    index = picker->findData(control.defaultRaw);
                picker->setCurrentIndex(index);
                // `activated` is sent for the author's choice only, so setting the index above
                // writes nothing.
                connect(picker, &QComboBox::activated, this, [this, picker, key = control.key, paintEmblem, leadings](int) {
                    m_buffers.setText(key, picker->currentData().toString());
                    // The buffer is set first because writeDirect, the emblem, the leading texts
                    // and the cards' colours all read from it. The pages come last, as they are
                    // rebuilt from the finished values.
                    writeDirect(key);
                    paintEmblem();
                    for (const auto& [label, text] : *leadings)
                        if (label)
                            label->setText(text(headerValues()).first);
                    refreshKindColouredPages();
                });
                line->addWidget(picker);
                break;
            }
            case HeaderControl::Kind::toggle: {
                // A switch with its title before it; the title is the switch's accessible name.
                auto* title = new QLabel(control.label, infoBox);
                title->setObjectName(QStringLiteral("switchTitle"));
                title->setTextFormat(Qt::PlainText);
                auto* toggle = new SmallSwitch(infoBox);
                toggle->setObjectName(control.key);
                toggle->setAccessibleName(control.label);
                // Set before the handler is connected, so showing the stored state does not count
                // as a change.
                toggle->setChecked(m_buffers.flag(control.key));
                connect(toggle, &QAbstractButton::toggled, this, [this, key = control.key](bool on) {
                    m_buffers.setFlag(key, on);
                    writeDirect(key);
                });
                auto* pair = new QHBoxLayout;
                pair->addWidget(title);
                pair->addWidget(toggle, 0, Qt::AlignVCenter);
                line->addLayout(pair);
                break;
            }
            case HeaderControl::Kind::slider: {
                auto* slider = new SpokenValueSlider(Qt::Horizontal, infoBox);
                slider->setObjectName(control.key);
                // The format needs a "%1" where the number goes. It is copied into the function,
                // which outlives this loop.
                if (!control.accessibleValue.isEmpty())
                    slider->setValueText([format = control.accessibleValue](double v) { return format.arg(qint64(v)); });
                if (!control.tint.isEmpty())
                    slider->setTint(ThemeColor::named(control.tint));
                slider->setRange(control.minimum, control.maximum);
                slider->setSingleStep(1);
                slider->setPageStep(1);
                // Clamped while still 64 bits wide and only then narrowed: with a range of 0 to
                // 100, a stored 5000000000 gives 100 and not a wrapped number. The handler is
                // connected further down, so the stored number stays as it is until the slider is
                // moved.
                slider->setValue(int(std::clamp<qint64>(m_buffers.number(control.key), control.minimum, control.maximum)));
                slider->setAccessibleName(control.label);
                slider->setAccessibleDescription(control.accessibleHint);
                // Stays null when the slider stands between end labels; the handler tests for that
                // before it updates the text. Without a left label, the control's label is the
                // pattern for the number shown before the slider.
                QLabel* value = nullptr;
                if (control.leftLabel.isEmpty()) {
                    value = new QLabel(control.label.arg(m_buffers.number(control.key)), infoBox);
                    value->setFont(T::caption());
                    line->addWidget(value);
                } else {
                    auto* soft = new ThemeLabel(control.leftLabel, C::textTertiary, T::captionSmall(), infoBox);
                    line->addWidget(soft);
                }
                line->addWidget(slider, 1);
                if (!control.rightLabel.isEmpty())
                    line->addWidget(new ThemeLabel(control.rightLabel, C::textTertiary, T::captionSmall(), infoBox));
                connect(slider, &QSlider::valueChanged, this, [this, key = control.key, value, label = control.label](int v) {
                    m_buffers.setNumber(key, v);
                    writeDirect(key);
                    if (value)
                        value->setText(label.arg(v));
                });
                break;
            }
            }
        }
        // Rows of controls keep to their natural widths, but a row holding a slider is filled by it.
        for (auto& entry : rows) {
            // The stretch holds the controls at the left, but beside a slider it would take part
            // of the width. A switch and its title sit in a nested layout, whose item has no
            // widget; qobject_cast accepts that null and gives null back.
            bool hasSlider = false;
            for (int i = 0; i < entry.second->count(); ++i)
                hasSlider = hasSlider || qobject_cast<QSlider*>(entry.second->itemAt(i)->widget());
            if (!hasSlider)
                entry.second->addStretch(1);
        }
    } else {
        // The name is set first wherever its line is listed. If no line asks for it, the header
        // shows no name while reading.
        const auto nameLine = std::find_if(blueprint.lines.begin(), blueprint.lines.end(),
                                           [](const HeaderLine& l) { return l.kind == HeaderLine::Kind::name; });
        if (nameLine != blueprint.lines.end()) {
            auto* name = new ThemeLabel(values.text(blueprint.nameKey), C::textPrimary, T::displaySmall(), infoBox);
            name->setObjectName(QStringLiteral("headerName"));
            name->setTextFormat(Qt::PlainText);
            name->setWordWrap(true);
            info->addWidget(name);
        }
        auto* badges = new QHBoxLayout;
        badges->setSpacing(12);
        for (const HeaderBadge& badge : blueprint.badges) {
            // A callback that returns no text leaves its badge out, which is how a badge appears
            // only under a condition.
            const auto text = badge.text(values);
            if (!text)
                continue;
            // A badge with a symbol becomes a coloured tag or a plain symbol and text; one without
            // becomes a pill. `symbolOf` can exchange the symbol according to the record's values.
            if (!badge.symbol.isEmpty()) {
                const QString symbol = badge.symbolOf ? badge.symbolOf(values) : badge.symbol;
                const QString fill = badge.fill ? badge.fill(values) : QString();
                if (badge.tag)
                    badges->addWidget(new SpeciesTag(*text, symbol, fill.isEmpty() ? QStringLiteral("brown") : fill, infoBox));
                else
                    badges->addWidget(symbolLabel(symbol, *text, fill, infoBox));
                continue;
            }
            auto* pill = new PillBadge(*text, badge.fill ? badge.fill(values) : QString(), badge.whiteText, infoBox);
            pill->setObjectName(QStringLiteral("headerBadge"));
            badges->addWidget(pill);
        }
        badges->addStretch(1);
        const bool badgesPlaced = std::any_of(blueprint.lines.begin(), blueprint.lines.end(),
                                              [](const HeaderLine& l) { return l.kind == HeaderLine::Kind::badges; });
        // The stretch counts as an item, so a count of 1 means that no badge was added. Until it
        // is placed the layout has no owner, which is why the empty one is deleted here. Either
        // way it is used up by one call, so `lines` may contain at most one badges line.
        auto placeBadges = [&] {
            if (badges->count() > 1)
                info->addLayout(badges);
            else
                delete badges;
        };
        if (!badgesPlaced)
            placeBadges();
        for (const HeaderLine& line : blueprint.lines) {
            switch (line.kind) {
            case HeaderLine::Kind::row: {
                // Uses the binding's stored text where it has one, which can also be absent;
                // otherwise the text the header reads for the key. Both the row and its pair go
                // through this.
                auto storedOf = [&](const QString& key) {
                    const BufferBinding* binding = m_buffers.binding(key);
                    return binding && binding->storedText ? binding->storedText(m_record) : std::optional<QString>(values.text(key));
                };
                auto* pair = new QHBoxLayout;
                pair->setSpacing(12);
                const auto stored = storedOf(line.key);
                // Two rows side by side share the width, so the second label does not run into
                // the first value.
                const int share = line.pairedKey.isEmpty() ? 0 : 1;
                // In a pair each value gets a stretch of 1, so both take half the width, and if
                // one is empty the other gets all of it. A single row has a stretch of 0 and is
                // held at the left by the stretch added below.
                if (filled(stored)) {
                    QWidget* r = detailRow(line.label, *stored, infoBox);
                    r->setObjectName(QStringLiteral("headerRow"));
                    pair->addWidget(r, share);
                }
                if (!line.pairedKey.isEmpty()) {
                    if (const auto second = storedOf(line.pairedKey); filled(second)) {
                        QWidget* r = detailRow(line.pairedLabel, *second, infoBox);
                        r->setObjectName(QStringLiteral("headerRow"));
                        pair->addWidget(r, share);
                    }
                }
                // Neither value was filled. The layout has no owner yet and is deleted here;
                // adding it empty could leave an extra gap between the lines.
                if (pair->count() == 0) {
                    delete pair;
                    break;
                }
                if (!share)
                    pair->addStretch(1);
                info->addLayout(pair);
                break;
            }
            case HeaderLine::Kind::name:
                break; // shown first
            case HeaderLine::Kind::badges:
                placeBadges();
                break;
            case HeaderLine::Kind::bullet: {
                auto* wrap = new QHBoxLayout;
                wrap->setSpacing(6);
                // A bullet goes before each part except the first, so three parts are joined by
                // two bullets.
                for (std::size_t i = 0; i < line.parts.size(); ++i) {
                    if (i > 0)
                        wrap->addWidget(new ThemeLabel(QStringLiteral("•"), C::textTertiary, T::bodySmall(), infoBox));
                    const QString& colour = line.parts[i].second;
                    auto* part = new ThemeLabel(line.parts[i].first(values), colour.isEmpty() ? C::textSecondary : ThemeColor::named(colour),
                                                T::bodySmall(), infoBox);
                    part->setObjectName(QStringLiteral("headerPart"));
                    part->setTextFormat(Qt::PlainText);
                    wrap->addWidget(part);
                }
                wrap->addStretch(1);
                info->addLayout(wrap);
                break;
            }
            case HeaderLine::Kind::symbol: {
                const auto [symbol, text, colour] = line.symbolLabel(values);
                auto* label = symbolLabel(symbol, text, colour, infoBox);
                auto* wrap = new QHBoxLayout;
                wrap->setSpacing(12);
                // The symbol's label is already made but not yet placed, so the italic text added
                // here stands to its left.
                if (!line.italicKey.isEmpty()) {
                    const BufferBinding* binding = m_buffers.binding(line.italicKey);
                    const auto stored = binding && binding->storedText ? binding->storedText(m_record) : std::nullopt;
                    if (filled(stored)) {
                        auto* italic = new ThemeLabel(*stored, C::textSecondary, T::caption(), infoBox);
                        QFont font = italic->font();
                        font.setItalic(true);
                        italic->setFont(font);
                        italic->setObjectName(QStringLiteral("headerItalic"));
                        italic->setTextFormat(Qt::PlainText);
                        wrap->addWidget(italic);
                    }
                }
                label->setFont(T::captionSmall());
                wrap->addWidget(label);
                wrap->addStretch(1);
                info->addLayout(wrap);
                break;
            }
            case HeaderLine::Kind::quote: {
                const BufferBinding* binding = m_buffers.binding(line.key);
                const auto stored = binding && binding->storedText ? binding->storedText(m_record) : std::nullopt;
                // Tested before the quotation marks are added, so an absent or empty text does not
                // show as a bare pair of marks.
                if (filled(stored)) {
                    auto* quote = new ThemeLabel(QStringLiteral("\"%1\"").arg(*stored), C::textSecondary, T::body(), infoBox);
                    QFont italic = quote->font();
                    italic.setItalic(true);
                    quote->setFont(italic);
                    quote->setObjectName(QStringLiteral("headerQuote"));
                    quote->setWordWrap(true);
                    info->addWidget(quote);
                }
                break;
            }
            case HeaderLine::Kind::scale: {
                auto* scale = new QHBoxLayout;
                scale->addWidget(new ThemeLabel(line.label, C::textTertiary, T::captionSmall(), infoBox));
                const qint64 number = values.number(line.key);
                // Clamped before the cast, so a number too large for an int still fills the bar
                // instead of wrapping.
                auto* bar = new ScaleBar(int(std::clamp<qint64>(number, 0, 100)), line.color, infoBox);
                bar->setObjectName(QStringLiteral("headerScale"));
                bar->setAccessibleName(line.accessibleName);
                bar->setAccessibleDescription(tr("%1 out of 100").arg(number));
                scale->addWidget(bar, 1, Qt::AlignVCenter);
                scale->addWidget(new ThemeLabel(line.trailingLabel, C::textTertiary, T::captionSmall(), infoBox));
                info->addLayout(scale);
                break;
            }
            }
        }
    }
}

bool DetailSheet::tabHasUnreadable(const TabSpec& tab) const
{
    // The keys come from the editing rows in both modes, so a page for reading also reports a
    // value that only the editing view has a field for.
    for (const QString& key : editKeys(tab.edit)) {
        const BufferBinding* binding = m_buffers.binding(key);
        if (!binding || !binding->unreadable)
            continue;
        // While editing, the buffers already know what did not decode when they were loaded;
        // asking the record again would decode every long list a second time.
        if (m_editing ? m_buffers.unreadable(key) : binding->unreadable(m_record))
            return true;
    }
    return false;
}

QWidget* DetailSheet::buildPage(int tabIndex)
{
    const worldbuilding::ReadPass pass;
    const TabSpec& tab = m_descriptor.tabs[tabIndex];
    auto* page = new QWidget(m_tabHost);
    page->setObjectName(QStringLiteral("tabPage"));
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(20);
    // The notice is placed before the rest is decided, so it stands above the editing rows, the
    // reading rows and the empty state alike.
    if (tabHasUnreadable(tab)) {
        auto* notice = new ThemeLabel(
            tr("Some details on this tab could not be read. They are kept as stored until you change them here."),
            C::warning, T::body(), page);
        notice->setObjectName(QStringLiteral("unreadableNotice"));
        notice->setWordWrap(true);
        rows->addWidget(notice);
    }
    if (m_editing) {
        // Editing shows its rows even when the record has nothing on this tab, since this is where
        // it gets filled in. `isEmpty` matters for reading only.
        for (const EditRow& row : tab.edit)
            addEditRow(rows, row, page);
    } else if (tab.isEmpty && tab.isEmpty(m_record)) {
        rows->addWidget(emptyStateText(tab.emptyText, page));
    } else {
        for (const ReadRow& row : tab.read)
            addReadRow(rows, row, page);
    }
    return page;
}

// Decides whether a row has anything to show, without making a widget. Containers ask their
// children by recursion, and addReadRow relies on the answer before it reads the optionals. Rows
// such as notes and dividers have no key, so a null binding is normal here.
bool DetailSheet::readRowShows(const ReadRow& row) const
{
    const BufferBinding* binding = m_buffers.binding(row.key);
    switch (row.kind) {
    case ReadRow::Kind::text:
    case ReadRow::Kind::row:
    case ReadRow::Kind::cell:
        // A value callback takes the place of the binding. `whenPresent` loosens the test for
        // stored text: an empty text then shows and only an absent one hides the row, while
        // normally both hide it.
        if (row.value)
            return filled(row.value(m_record));
        if (row.whenPresent)
            return binding && binding->storedText && binding->storedText(m_record).has_value();
        return binding && binding->storedText && filled(binding->storedText(m_record));
    case ReadRow::Kind::tags:
    case ReadRow::Kind::captionTags:
    case ReadRow::Kind::chipSection:
        return binding && binding->storedList && hasItems(binding->storedList(m_record));
    case ReadRow::Kind::mapRows: {
        if (!binding || !binding->storedMap)
            return false;
        const auto map = binding->storedMap(m_record);
        return map && !map->empty();
    }
    case ReadRow::Kind::cards:
        return binding && binding->storedItems && !binding->storedItems(m_record).empty();
    case ReadRow::Kind::note:
    case ReadRow::Kind::placeholder:
    case ReadRow::Kind::divider:
        // These kinds carry no data to judge by, so they show only when a condition is given and
        // holds.
        return row.shownWhen && row.shownWhen(m_record);
    case ReadRow::Kind::built:
        // Here a missing condition counts as yes, but a missing builder hides the row.
        return row.build && (!row.shownWhen || row.shownWhen(m_record));
    case ReadRow::Kind::section:
    case ReadRow::Kind::stack:
    case ReadRow::Kind::cells:
        // A condition decides for the whole container, even when none of its children would show.
        // Without one, a section holding an empty text and an empty list is hidden together with
        // its title.
        if (row.shownWhen)
            return row.shownWhen(m_record);
        return std::any_of(row.children.begin(), row.children.end(), [this](const ReadRow& child) { return readRowShows(child); });
    }
    return false;
}

void DetailSheet::addReadRow(QVBoxLayout* rows, const ReadRow& row, QWidget* parent)
{
    // This has to come first, as the branches below read optionals without testing them. For
    // lists, maps and cards it has also made sure that the binding and its function exist.
    if (!readRowShows(row))
        return;
    const BufferBinding* binding = m_buffers.binding(row.key);
    switch (row.kind) {
    case ReadRow::Kind::text: {
        ThemeLabel* text = detailText(*binding->storedText(m_record), parent);
        text->setObjectName(row.key);
        if (row.color == QLatin1String("primary"))
            text->setColor(C::textPrimary);
        rows->addWidget(text);
        break;
    }
    case ReadRow::Kind::row:
        rows->addWidget(detailRow(row.title, row.value ? *row.value(m_record) : *binding->storedText(m_record), parent));
        break;
    case ReadRow::Kind::cell:
        rows->addWidget(detailCell(row.title, row.value ? *row.value(m_record) : *binding->storedText(m_record), parent));
        break;
    case ReadRow::Kind::cells: {
        // Two flexible columns of equal share; a missing value leaves no gap, the later cells
        // move up.
        auto* box = new QWidget(parent);
        box->setObjectName(QStringLiteral("detailCells"));
        QGridLayout* grid = twoColumnGrid(box);
        // Counts shown cells only. If the second of three is empty, the third gets index 1 and
        // lands in row 0, column 1, where the empty one would have been.
        int index = 0;
        for (const ReadRow& child : row.children) {
            if (!readRowShows(child))
                continue;
            const BufferBinding* childBinding = m_buffers.binding(child.key);
            const QString value = child.value ? *child.value(m_record) : *childBinding->storedText(m_record);
            grid->addWidget(detailCell(child.title, value, box), index / 2, index % 2);
            ++index;
        }
        rows->addWidget(box);
        break;
    }
    case ReadRow::Kind::chipSection: {
        QVBoxLayout* inner = nullptr;
        QWidget* box = column(parent, 4, &inner);
        box->setObjectName(QStringLiteral("chipSection:") + row.title);
        auto* caption = new ThemeLabel(row.title, C::textSecondary, T::caption(), box);
        caption->setObjectName(QStringLiteral("chipSectionTitle"));
        caption->setTextFormat(Qt::PlainText);
        inner->addWidget(caption);
        auto* tags = new TagsFlow(*binding->storedList(m_record), row.color, box);
        // Chips under a caption may have a look of their own; where the sheet sets none they look
        // like its other tags.
        tags->setLook(m_descriptor.look.labelledTags.value_or(m_descriptor.look.readTags));
        tags->setObjectName(row.key);
        inner->addWidget(tags);
        rows->addWidget(box);
        break;
    }
    case ReadRow::Kind::divider: {
        auto* line = new DividerLine(Qt::Horizontal, parent);
        line->setObjectName(QStringLiteral("detailDivider"));
        rows->addWidget(line);
        break;
    }
    case ReadRow::Kind::tags: {
        auto* tags = new TagsFlow(*binding->storedList(m_record), row.color, parent);
        tags->setLook(m_descriptor.look.readTags);
        tags->setObjectName(row.key);
        rows->addWidget(tags);
        break;
    }
    case ReadRow::Kind::captionTags: {
        rows->addWidget(detailCaption(row.title, parent));
        auto* tags = new TagsFlow(*binding->storedList(m_record), row.color, parent);
        tags->setLook(m_descriptor.look.captionTags);
        tags->setObjectName(row.key);
        rows->addWidget(tags);
        break;
    }
    case ReadRow::Kind::mapRows: {
        rows->addWidget(detailCaption(row.title, parent));
        // Fetched once, so the names and the values looked up by name below come from the same
        // map.
        const auto map = *binding->storedMap(m_record);
        QStringList names;
        for (const auto& entry : map)
            names << entry.first;
        // Sorted, so the rows keep one order however the map arranges its entries.
        std::sort(names.begin(), names.end(), worldbuilding::scalarLess);
        for (const QString& name : names)
            rows->addWidget(detailRow(name, map.at(name), parent));
        break;
    }
    case ReadRow::Kind::cards:
        // One card per item, in the stored order. `row.card` is read without a test, so a cards
        // row must have one.
        for (const json::OrderedJson& item : binding->storedItems(m_record))
            rows->addWidget(readCard(*row.card, item, parent));
        break;
    case ReadRow::Kind::note: {
        ThemeLabel* note = emptyStateText(row.title, parent);
        if (row.centred) {
            note->setAlignment(Qt::AlignCenter);
            note->setContentsMargins(16, 16, 16, 16);
        }
        rows->addWidget(note);
        break;
    }
    case ReadRow::Kind::placeholder:
        rows->addWidget(placeholderPanel(row.symbol, row.title, row.detail, parent));
        break;
    case ReadRow::Kind::built:
        // The callback puts its own widgets into `rows`, under `parent`; the sheet adds nothing
        // for this kind.
        row.build(rows, m_record, parent);
        break;
    case ReadRow::Kind::section:
    case ReadRow::Kind::stack: {
        QVBoxLayout* inner = nullptr;
        // 0 is a valid spacing, so a negative number stands for "not set" and takes the sheet's
        // value. In a section the same number separates the title from the content and the rows
        // from each other; a stack uses 8.
        const int spacing = row.spacing >= 0 ? row.spacing : m_descriptor.sectionSpacing;
        QWidget* box = column(parent, row.kind == ReadRow::Kind::section ? spacing : 8, &inner);
        // Each child is tested again on its own, so a section that shows still leaves out its
        // empty rows.
        for (const ReadRow& child : row.children)
            addReadRow(inner, child, box);
        if (row.kind == ReadRow::Kind::section) {
            QWidget* section = detailSection(row.title, box, parent, spacing);
            // The title is found by its object name, which detailSection has to give it. The
            // colour is set after the heading style.
            if (m_descriptor.look.headlineSectionTitles)
                asHeading(section->findChild<ThemeLabel*>(QStringLiteral("detailSectionTitle")), m_descriptor.look);
            section->setObjectName(QStringLiteral("section:") + row.title);
            if (!row.color.isEmpty()) // a section titled in its tags' colour
                section->findChild<ThemeLabel*>(QStringLiteral("detailSectionTitle"))->setColor(ThemeColor::named(row.color));
            rows->addWidget(section);
        } else {
            rows->addWidget(box);
        }
        break;
    }
    }
}

// Adds the controls for one row, filled from m_buffers, which must be loaded by then. Single-line
// and long texts go through bindField; comma lists, references and cards change the buffers only;
// pickers and switches also write to the record. No row is left out for want of a value.
void DetailSheet::addEditRow(QVBoxLayout* rows, const EditRow& row, QWidget* parent)
{
    switch (row.kind) {
    case EditRow::Kind::heading:
        rows->addWidget(asHeading(detailHeading(row.text, parent), m_descriptor.look));
        break;
    case EditRow::Kind::divider: {
        auto* line = new DividerLine(Qt::Horizontal, parent);
        line->setObjectName(QStringLiteral("detailDivider"));
        rows->addWidget(line);
        break;
    }
    case EditRow::Kind::field: {
        QLineEdit* edit = nullptr;
        // labelledField makes the line edit inside its box and hands it back through `edit`, so
        // the name and the binding can only follow after this call.
        rows->addWidget(labelledField(row.text, m_buffers.text(row.key), &edit, parent, m_descriptor.look.quietFieldLabels));
        edit->setObjectName(row.key);
        bindField(edit, row.key);
        break;
    }
    case EditRow::Kind::grid: {
        auto* box = new QWidget(parent);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(m_descriptor.fieldGridRowSpacing);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        int cell = 0;
        for (const auto& [label, key] : row.fields) {
            QLineEdit* edit = nullptr;
            grid->addWidget(labelledField(label, m_buffers.text(key), &edit, box, m_descriptor.look.quietFieldLabels), cell / 2, cell % 2);
            edit->setObjectName(key);
            bindField(edit, key);
            ++cell;
        }
        rows->addWidget(box);
        break;
    }
    case EditRow::Kind::comma: {
        // With a caption, the caption, the field and its items stand together, 4 points apart.
        QVBoxLayout* block = rows;
        // Without a caption, `block` and `host` stay the caller's own, so the field and its items
        // go straight into the page's column.
        QWidget* host = parent;
        if (!row.caption.isEmpty()) {
            host = column(parent, 4, &block);
            rows->addWidget(host);
            auto* caption = new ThemeLabel(row.caption, C::textSecondary, T::caption(), host);
            caption->setObjectName(QStringLiteral("fieldCaption"));
            caption->setTextFormat(Qt::PlainText);
            block->addWidget(caption);
        }
        auto* edit = new QLineEdit(m_buffers.text(row.key), host);
        edit->setObjectName(row.key);
        edit->setPlaceholderText(row.text);
        edit->setAccessibleName(row.text);
        block->addWidget(edit);
        const QString text = m_buffers.text(row.key);
        auto* preview = new TagsFlow(worldbuilding::commaListItems(text), row.color, host);
        preview->setLook(m_descriptor.look.editTags);
        preview->setObjectName(row.key + QStringLiteral("Preview"));
        preview->setVisible(!text.isEmpty());
        block->addWidget(preview);
        // The buffer takes the text just as typed, not the parsed items, so a half-finished entry
        // is kept. The items shown below are worked out again after each change.
        connect(edit, &QLineEdit::textChanged, this, [this, key = row.key, preview](const QString& typed) {
            m_buffers.setText(key, typed);
            preview->setItems(worldbuilding::commaListItems(typed));
            preview->setVisible(!typed.isEmpty());
        });
        if (row.showsJoinedItems) {
            // Re-joined only when the author leaves the field, so a comma just typed stays.
            connect(edit, &QLineEdit::editingFinished, edit, [edit] {
                const QString joined = worldbuilding::commaListItems(edit->text()).join(QStringLiteral(", "));
                // Compared first, so a field already in this form keeps its cursor. A real change
                // goes through textChanged, which brings the buffer and the items up to date.
                if (edit->text() != joined)
                    edit->setText(joined);
            });
        }
        break;
    }
    case EditRow::Kind::longText: {
        auto* edit = new GrowingTextEdit(row.minLines, row.maxLines, parent);
        edit->setObjectName(row.key);
        edit->setPlaceholderText(row.text);
        edit->setAccessibleName(row.text);
        // Filled before bindField connects the handler, so loading the text does not pass for
        // typing.
        edit->setPlainText(m_buffers.text(row.key));
        bindField(edit, row.key);
        if (row.caption.isEmpty()) {
            rows->addWidget(edit);
            break;
        }
        auto* box = new QWidget(parent);
        auto* block = new QVBoxLayout(box);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(4);
        auto* caption = new ThemeLabel(row.caption, C::textSecondary, T::caption(), box);
        caption->setObjectName(QStringLiteral("fieldCaption"));
        caption->setTextFormat(Qt::PlainText);
        block->addWidget(caption);
        // The field was made under `parent`, where it stays when there is no caption; with one it
        // moves into the box that holds both.
        edit->setParent(box);
        block->addWidget(edit);
        rows->addWidget(box);
        break;
    }
    case EditRow::Kind::cards: {
        // The card editor works on the sheet's buffers under this key, so its changes reach the
        // record with the others on "Save". `row.card` must not be null.
        rows->addWidget(new NestedItemCardEditor(*row.card, m_buffers, row.key, parent));
        break;
    }
    case EditRow::Kind::reference: {
        QList<MirefellReferenceOption> options;
        // The row's own candidates come first, then those the descriptor offers for the whole
        // sheet, and otherwise the list is empty.
        const auto candidates = row.candidates ? row.candidates(m_context, m_record)
                                               : (m_descriptor.linkCandidates ? m_descriptor.linkCandidates(m_context, m_record)
                                                                              : std::vector<std::pair<QString, QString>>{});
        for (const auto& [id, name] : candidates)
            options.push_back({id, name});
        // A stored id that names nothing offered stays chosen ("Unavailable reference") until changed.
        auto* picker = new MirefellReferencePicker(row.text, m_buffers.text(row.key), options, parent);
        picker->setObjectName(row.key);
        // The chosen id goes to the buffer alone and reaches the record on "Save".
        connect(picker, &MirefellReferencePicker::selectionChanged, this,
                [this, key = row.key](const QString& id) { m_buffers.setText(key, id); });
        rows->addWidget(picker);
        break;
    }
    case EditRow::Kind::picker: {
        auto* box = new QWidget(parent);
        auto* line = new QVBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(controlCaption(row.text, m_descriptor.look.quietFieldLabels, box));
        auto* picker = new QComboBox(box);
        picker->setObjectName(row.key);
        picker->setAccessibleName(row.text);
        for (const auto& option : row.fields)
            picker->addItem(option.second, option.first);
        int index = picker->findData(m_buffers.text(row.key));
        // A stored value that is not offered shows the default; the buffer changes only when the
        // author picks an entry.
        if (index < 0)
            index = picker->findData(row.defaultRaw);
        picker->setCurrentIndex(index);
        connect(picker, &QComboBox::activated, this, [this, picker, key = row.key](int) {
            // Both steps are needed: writeDirect copies from the buffer, and on "Save"
            // syncDirectBuffers takes this key back from the record, so a value held only in the
            // buffer would be lost.
            m_buffers.setText(key, picker->currentData().toString());
            writeDirect(key);
        });
        line->addWidget(picker, 0, Qt::AlignLeft);
        rows->addWidget(box);
        break;
    }
    case EditRow::Kind::toggle: {
        // Under a caption the switch carries no text of its own; it keeps its name for readers.
        QVBoxLayout* line = rows;
        QWidget* host = parent;
        if (!row.caption.isEmpty()) {
            host = column(parent, 4, &line);
            rows->addWidget(host);
            line->addWidget(controlCaption(row.caption, m_descriptor.look.quietFieldLabels, host));
        }
        auto* toggle = new QCheckBox(row.caption.isEmpty() ? row.text : QString(), host);
        toggle->setObjectName(row.key);
        toggle->setAccessibleName(row.text);
        // Set while no handler is connected, so building the page writes nothing to the record.
        toggle->setChecked(m_buffers.flag(row.key));
        connect(toggle, &QCheckBox::toggled, this, [this, key = row.key](bool on) {
            m_buffers.setFlag(key, on);
            writeDirect(key);
        });
        line->addWidget(toggle);
        break;
    }
    case EditRow::Kind::cells: {
        auto* box = new QWidget(parent);
        box->setObjectName(QStringLiteral("editCells"));
        QGridLayout* grid = twoColumnGrid(box);
        int index = 0;
        for (const EditRow& child : row.children) {
            QVBoxLayout* cellColumn = nullptr;
            QWidget* cell = column(box, 0, &cellColumn);
            cell->setObjectName(QStringLiteral("editCell"));
            // Each child gets a column of its own because addEditRow fills a vertical layout and
            // may add more than one widget, such as a comma field and its items.
            addEditRow(cellColumn, child, cell);
            grid->addWidget(cell, index / 2, index % 2, Qt::AlignVCenter);
            ++index;
        }
        rows->addWidget(box);
        break;
    }
    }
}

void DetailSheet::toggleEdit()
{
    // Entering the editing mode loads the buffers first, since the header and page built below
    // fill their fields from them. Without that, text left from an earlier round of editing would
    // come up again.
    if (!m_editing) {
        m_buffers.load(m_record);
        m_editing = true;
    } else {
        // The directly edited values are the record's own; "Save" must not put back an older copy.
        syncDirectBuffers();
        // "Save" writes every buffer and stamps the record even when nothing was changed.
        const auto error = StoryBibleSaves::change(m_context, m_record, [this] {
            // The buffers and the stamp are written in one change, so they are saved or taken back
            // together. `stampUpdated` is optional.
            m_buffers.commit(m_record);
            if (m_descriptor.stampUpdated)
                m_descriptor.stampUpdated(m_record);
        });
        if (error) {
            // The change is out of the context again; the author's edits stay in the buffers.
            m_lastError = error;
            StorySheetSupport::showSaveError(this, *error);
            // Returning here leaves m_editing true and the pages in place, so the author stays in
            // the same fields and can try "Save" again.
            return;
        }
        m_editing = false;
    }
    // m_editing must have its new value by now, as the header, the toolbar and the page each
    // choose their form by it. All pages go, since those kept belong to the mode just left.
    dropPages();
    rebuildHeader();
    refreshToolbar();
    showTab();
}

void DetailSheet::confirmDelete()
{
    // While editing this is the name as last typed, so the question matches the sheet's title.
    const QString name = headerValues().text(m_descriptor.header.nameKey);
    auto* box = new QMessageBox(QMessageBox::Warning, m_descriptor.deleteTitle,
                                tr("This will permanently delete \"%1\" and all associated data.").arg(name),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    auto* remove = box->addButton(menuText(tr("Delete %1").arg(name)), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDeleteButton"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Deleting cannot be undone: Return and Escape both keep the record.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The button is recognised by its pointer, as its text changes with the language and the name.
    // Cancel needs no branch of its own: the box closes and the record stays.
    connect(box, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* clicked) {
        if (clicked == remove)
            deleteRecord();
    });
    m_confirmation = box;
    // Returns at once and does not wait for an answer; the choice arrives through the signal
    // above, and the box deletes itself when it closes.
    box->open();
}

bool DetailSheet::deleteRecord()
{
    m_deleted = true; // the save's change signal must not read the record any more
    const auto error = StoryBibleSaves::remove(m_context, m_record);
    if (error) {
        // The record is still there, so later save signals may refresh the sheet again.
        m_deleted = false;
        m_lastError = error;
        StorySheetSupport::showSaveError(this, *error);
        return false;
    }
    // A deletion made here closes the sheet as accepted, while "Done" and a deletion made
    // elsewhere close it as rejected.
    accept();
    return true;
}

} // namespace mirefell::detailsheet
