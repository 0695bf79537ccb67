/*
 * Shows one connection and lets it be edited in place, either as a widget or inside a dialog with
 * "Done" and delete buttons. The toolbar and scroll area are built once, while rebuild() replaces
 * the page below them whenever the mode changes. While editing there are two ways to the store:
 * pickers and the switch save at once through keepAtOnce, whereas names, description and notes
 * wait for the "Save" click in toggleEdit. Both emit saved after a success, which renews the title
 * in the toolbar and in the window. The connection is held by reference and must outlive these
 * widgets.
 */
#include "views/worldbuilding/graph/ConnectionDetail.h"

#include "views/components/SmallSwitch.h"
#include "views/components/RoundedBox.h"
#include "views/components/WheelFocusGuard.h"

#include "models/worldbuilding/WorldbuildingConnection.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/story/StoryListScreen.h"
#include "views/story/StorySheetSupport.h"
#include "views/worldbuilding/detail/DetailBlocks.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// One end's circle of 44 points in its kind's colour at 15 %, with the kind's symbol at 18.
class EndpointCircle : public QWidget {
public:
    EndpointCircle(const QString& symbol, const QString& colour, QWidget* parent)
        : QWidget(parent), m_symbol(symbol), m_colour(colour)
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is resolved at each paint from its name, so a changed palette shows at the
        // next repaint without stored colours to renew.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = ThemeColor::named(m_colour).resolve(this);
        // A separate copy takes the transparency, because the symbol is drawn in the full colour.
        QColor fill = colour;
        fill.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        // Centres the symbol: (44 - 18) / 2 = 13 on either side.
        painter.drawPixmap(QPointF(13, 13), SymbolIcon::pixmap(m_symbol, 18, colour, devicePixelRatioF()));
    }

private:
    QString m_symbol;
    QString m_colour;
};

// Maps an empty field to "no value", the form in which the record keeps missing text. Nothing is
// trimmed, so a single space counts as text.
std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// A free function without tr(), so the context is named in full. The two names go into one arg()
// call, which replaces both markers in a single pass: a source name containing "%2" stays as it
// is, where two chained calls would put the target name into it.
QString connectionDeleteMessage(const WorldbuildingConnection& connection)
{
    return QCoreApplication::translate("mirefell::WorldbuildingGraphView",
                                       "This will permanently delete the connection between \"%1\" and \"%2\".")
        .arg(connection.sourceName(), connection.targetName());
}

ConnectionDetailContent::ConnectionDetailContent(store::ModelContext& context, WorldbuildingConnection& connection,
                                                 QWidget* parent)
    : QWidget(parent), m_context(context), m_connection(connection)
{
    setObjectName(QStringLiteral("connectionDetailContent"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_bar = new QHBoxLayout;
    m_bar->setContentsMargins(20, 8, 20, 0);
    // The local variable hides the method of the same name, hence this->title() here and in the
    // closure below.
    auto* title = new ThemeLabel(this->title(), AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold(),
                                 this);
    title->setObjectName(QStringLiteral("connectionTitle"));
    m_bar->addWidget(title, 1);
    m_edit = new QPushButton(tr("Edit"), this);
    m_edit->setObjectName(QStringLiteral("connectionEditButton"));
    connect(m_edit, &QPushButton::clicked, this, &ConnectionDetailContent::toggleEdit);
    // The title and this button must remain the last two items of the bar: addLeadingToolbarItem
    // counts back from the end to find its place.
    m_bar->addWidget(m_edit);
    outer->addLayout(m_bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The wheel scrolls the form; a picker takes it only once clicked or tabbed into.
    WheelFocusGuard::install(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    m_body = new QVBoxLayout(host);
    m_body->setContentsMargins(20, 20, 20, 20);
    scroll->setWidget(host);
    outer->addWidget(scroll, 1);
    // Runs after a save of either sort, since a changed name changes the title. The label is the
    // context object, so the connection ends with it.
    connect(this, &ConnectionDetailContent::saved, title, [this, title] { title->setText(this->title()); });
    // Comes last because rebuild() adds its page to m_body and sets the text of m_edit.
    rebuild();
}

// Items appear in the order of the calls. At first the bar holds title and button, so the first
// item goes to 2 - 2 = 0; the next finds three items and goes to 3 - 2 = 1, right after the first.
void ConnectionDetailContent::addLeadingToolbarItem(QWidget* item)
{
    // After the items already put there, before the title.
    m_bar->insertWidget(m_bar->count() - 2, item);
}

// Reads the stored names, so a name being typed does not show here before it is saved.
QString ConnectionDetailContent::title() const
{
    return m_connection.sourceName() + QStringLiteral(" → ") + m_connection.targetName();
}

// Index 0 is the source and 1 the target, as in m_endName and m_endKind. The text is the name, a
// line break and the kind, as of the last rebuild().
QString ConnectionDetailContent::endpointText(bool source) const
{
    return m_endpoints[source ? 0 : 1];
}

// Builds the page for the current mode from the stored record. Callers set m_editing first, and
// text that was typed but not saved is lost with the old page, so toggleEdit calls this after the
// save has succeeded.
void ConnectionDetailContent::rebuild()
{
    // The page of the other mode goes at once from sight (its deletion waits for the event loop).
    if (m_page) {
        // A hidden widget takes no room in its layout, so the old page does not push the new one
        // down while it waits to be deleted.
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = new QWidget(m_body->parentWidget());
    m_body->addWidget(m_page);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // These pointed into the old page. They are filled again in edit mode alone, so null means
    // that the reading page is showing.
    m_type = nullptr;
    m_strength = nullptr;
    m_bidirectional = nullptr;
    m_description = nullptr;
    m_notes = nullptr;
    m_endName[0] = m_endName[1] = nullptr;
    m_endKind[0] = m_endKind[1] = nullptr;
    const ConnectionType type = m_connection.connectionType();
    // Kind colours go through the story colour names: one outside them ("teal" of an alliance,
    // "indigo" of a lore end) shows gray.
    const QString typeColourName = storyColorName(colorName(type));
    const ThemeColor typeColour = ThemeColor::named(typeColourName);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* badge = new detailsheet::DetailEmblem(m_page);
    badge->setObjectName(QStringLiteral("connectionTypeBadge"));
    // One colour in all three places: the emblem is flat and its symbol has the same hue.
    badge->set(symbolName(type), typeColourName, typeColourName, typeColourName);
    header->addWidget(badge);
    // Kept so that the type picker can redraw the emblem without rebuilding the page, which would
    // throw away text being typed.
    m_badge = badge;
    auto* facts = new QVBoxLayout;
    facts->setSpacing(6);
    if (m_editing) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        m_type = new QComboBox(m_page);
        m_type->setObjectName(QStringLiteral("connectionTypePicker"));
        m_type->setAccessibleName(tr("Type"));
        for (ConnectionType t : allCases<ConnectionType>())
            m_type->addItem(tr(qPrintable(displayName(t))), int(t));
        // The row equals the enum value as long as allCases lists the values in order from 0. The
        // other pickers and the reset in keepAtOnce depend on this as well.
        m_type->setCurrentIndex(int(type));
        m_strength = new QComboBox(m_page);
        m_strength->setObjectName(QStringLiteral("connectionStrengthPicker"));
        m_strength->setAccessibleName(tr("Strength"));
        for (ConnectionStrength s : allCases<ConnectionStrength>())
            m_strength->addItem(tr(qPrintable(displayName(s))), int(s));
        m_strength->setCurrentIndex(int(m_connection.strength()));
        // activated is sent when the user picks an entry, not when code sets the index, so neither
        // the setup above nor the reset after a failed save writes to the store.
        connect(m_type, &QComboBox::activated, this, [this] {
            const auto picked = ConnectionType(m_type->currentData().toInt());
            keepAtOnce([this, picked] { m_connection.connectionType = picked; });
            // The badge follows the type picked.
            const QString colour = storyColorName(colorName(m_connection.connectionType()));
            // Reads the record again instead of using picked: after a failed save the stored type
            // is the earlier one, and the emblem must agree with it.
            m_badge->set(symbolName(m_connection.connectionType()), colour, colour, colour);
        });
        connect(m_strength, &QComboBox::activated, this, [this] {
            const auto picked = ConnectionStrength(m_strength->currentData().toInt());
            keepAtOnce([this, picked] { m_connection.strength = picked; });
        });
        row->addWidget(m_type);
        row->addWidget(m_strength);
        row->addStretch(1);
        facts->addLayout(row);
        // A switch with its title before it, as the detail sheets' header toggles.
        auto* bothTitle = new QLabel(tr("Bidirectional"), m_page);
        bothTitle->setTextFormat(Qt::PlainText);
        m_bidirectional = new SmallSwitch(m_page);
        m_bidirectional->setObjectName(QStringLiteral("connectionBidirectionalSwitch"));
        m_bidirectional->setAccessibleName(tr("Bidirectional"));
        // Set before the connection is made. Unlike activated, toggled is also sent for changes
        // made in code, so the other order would save the record whenever the page of a two-way
        // link is built.
        m_bidirectional->setChecked(m_connection.isBidirectional());
        connect(m_bidirectional, &QAbstractButton::toggled, this, [this](bool both) {
            keepAtOnce([this, both] { m_connection.isBidirectional = both; });
        });
        auto* both = new QHBoxLayout;
        both->addWidget(bothTitle);
        both->addWidget(m_bidirectional, 0, Qt::AlignVCenter);
        both->addStretch(1);
        facts->addLayout(both);
    } else {
        // The type on its colour, the strength on the tertiary background, the double arrow
        // for a two-way link.
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* typePill = new detailsheet::PillBadge(tr(qPrintable(displayName(type))), typeColourName, true, m_page);
        typePill->setObjectName(QStringLiteral("connectionTypeCapsule"));
        row->addWidget(typePill);
        auto* strengthPill =
            new detailsheet::PillBadge(tr(qPrintable(displayName(m_connection.strength()))), QString(), false, m_page);
        strengthPill->setObjectName(QStringLiteral("connectionStrengthCapsule"));
        row->addWidget(strengthPill);
        // A one-way link gets no mark at all here; its direction shows in the arrow of the
        // endpoints card.
        if (m_connection.isBidirectional()) {
            auto* both = new SymbolView(QStringLiteral("arrow.left.arrow.right"),
                                        QFontInfo(AppTheme::Typography::caption()).pixelSize(),
                                        AppTheme::Colors::textSecondary, m_page);
            both->setObjectName(QStringLiteral("connectionBidirectionalMark"));
            both->setAccessibleName(tr("Bidirectional"));
            row->addWidget(both);
        }
        row->addStretch(1);
        facts->addLayout(row);
    }
    header->addLayout(facts, 1);
    column->addLayout(header);

    const auto heading = [this](const QString& text) {
        return new ThemeLabel(text, AppTheme::Colors::textPrimary, AppTheme::Typography::headline(), m_page);
    };
    column->addWidget(heading(tr("Endpoints")));
    // Filled in both modes, so endpointText() answers while editing too. The reading card uses the
    // same text as the accessible name of each end.
    for (int i = 0; i < 2; ++i) {
        const bool source = i == 0;
        m_endpoints[i] = (source ? m_connection.sourceName() : m_connection.targetName()) + QStringLiteral("\n")
                         + tr(qPrintable(displayName(source ? m_connection.sourceType() : m_connection.targetType())));
    }
    if (m_editing) {
        // Two equal columns, one per end: its label, its name and its kind.
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(12);
        for (int i = 0; i < 2; ++i) {
            const bool source = i == 0;
            auto* cell = new QVBoxLayout;
            cell->setSpacing(4);
            cell->addWidget(new ThemeLabel(source ? tr("Source Name") : tr("Target Name"), AppTheme::Colors::textTertiary,
                                           AppTheme::Typography::captionSemibold(), m_page));
            // The name has no slot: it is read when "Save" is clicked, unlike the kind below it,
            // which is stored as soon as it is picked.
            auto* name = new QLineEdit(source ? m_connection.sourceName() : m_connection.targetName(), m_page);
            name->setObjectName(source ? QStringLiteral("connectionSourceNameField")
                                       : QStringLiteral("connectionTargetNameField"));
            name->setPlaceholderText(source ? tr("Source name") : tr("Target name"));
            cell->addWidget(name);
            auto* kind = new QComboBox(m_page);
            kind->setObjectName(source ? QStringLiteral("connectionSourceTypePicker")
                                       : QStringLiteral("connectionTargetTypePicker"));
            kind->setAccessibleName(source ? tr("Source Type") : tr("Target Type"));
            for (WorldbuildingNodeType t : allCases<WorldbuildingNodeType>())
                kind->addItem(tr(qPrintable(displayName(t))), int(t));
            kind->setCurrentIndex(int(source ? m_connection.sourceType() : m_connection.targetType()));
            // kind and source are captured by value because the slot runs long after this pass of
            // the loop has ended. The inner closure holds just the assignment; saving and going
            // back are left to keepAtOnce.
            connect(kind, &QComboBox::activated, this, [this, kind, source] {
                const auto picked = WorldbuildingNodeType(kind->currentData().toInt());
                keepAtOnce([this, picked, source] {
                    if (source)
                        m_connection.sourceType = picked;
                    else
                        m_connection.targetType = picked;
                });
            });
            cell->addWidget(kind);
            cell->addStretch(1);
            grid->addLayout(cell, 0, i, Qt::AlignTop);
            grid->setColumnStretch(i, 1);
            // Kept by end, so that toggleEdit can read the names and keepAtOnce can reset the
            // kinds.
            m_endName[i] = name;
            m_endKind[i] = kind;
        }
        column->addLayout(grid);
    } else {
        // A card of the two ends: each a tinted circle with its kind's symbol, the name and the
        // kind, sharing the width the arrow and the type's name leave between them.
        auto* card = new RoundedBox(AppTheme::Colors::backgroundSecondary, 12, m_page);
        card->setObjectName(QStringLiteral("connectionEndpointsCard"));
        auto* ends = new QHBoxLayout(card);
        ends->setContentsMargins(16, 16, 16, 16);
        ends->setSpacing(16);
        for (int i = 0; i < 2; ++i) {
            const bool source = i == 0;
            const WorldbuildingNodeType kind = source ? m_connection.sourceType() : m_connection.targetType();
            const QString name = source ? m_connection.sourceName() : m_connection.targetName();
            auto* end = new QWidget(card);
            end->setObjectName(source ? QStringLiteral("sourceEndpoint") : QStringLiteral("targetEndpoint"));
            // The circle, name and kind form one end, and this gives the group a single spoken
            // text.
            end->setAccessibleName(m_endpoints[i]);
            auto* endColumn = new QVBoxLayout(end);
            endColumn->setContentsMargins(0, 0, 0, 0);
            endColumn->setSpacing(6);
            auto* circle = new EndpointCircle(symbolName(kind), storyColorName(colorName(kind)), end);
            endColumn->addWidget(circle, 0, Qt::AlignHCenter);
            auto* endName =
                new ThemeLabel(name, AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold(), end);
            endName->setAlignment(Qt::AlignCenter);
            endName->setWordWrap(true);
            endColumn->addWidget(endName);
            auto* endKind = new ThemeLabel(tr(qPrintable(displayName(kind))), AppTheme::Colors::textTertiary,
                                           AppTheme::Typography::captionSmall(), end);
            endKind->setAlignment(Qt::AlignCenter);
            endColumn->addWidget(endKind);
            // Equal stretch for both ends keeps the arrow in the middle whatever the length of the
            // names; long names wrap.
            ends->addWidget(end, 1);
            // Added in the first pass, after the source, so the arrow lands between the two ends.
            if (source) {
                auto* middle = new QVBoxLayout;
                middle->setSpacing(4);
                auto* arrow = new QLabel(card);
                arrow->setAlignment(Qt::AlignCenter);
                // The colour is resolved into the pixmap now, so the arrow keeps it until the next
                // rebuild(). It points both ways for a two-way link and otherwise from source to
                // target.
                arrow->setPixmap(SymbolIcon::pixmap(m_connection.isBidirectional() ? u"arrow.left.arrow.right"
                                                                                    : u"arrow.right",
                                                    22, typeColour.resolve(this), devicePixelRatioF()));
                middle->addWidget(arrow, 0, Qt::AlignHCenter);
                auto* typeName = new ThemeLabel(tr(qPrintable(displayName(type))), AppTheme::Colors::textSecondary,
                                                AppTheme::Typography::captionSmall(), card);
                typeName->setAlignment(Qt::AlignCenter);
                middle->addWidget(typeName);
                ends->addLayout(middle);
            }
        }
        column->addWidget(card);
    }

    // Adds a heading and, depending on the mode, a field or a label. The field is returned for the
    // later save and null in reading mode. Capturing by reference is fine because it is used
    // within this call.
    const auto textBlock = [&](const QString& title, const std::optional<QString>& value, const QString& placeholder,
                               const QString& empty, const char* objectName) -> QPlainTextEdit* {
        column->addWidget(heading(title));
        if (m_editing) {
            auto* field = new detailsheet::GrowingTextEdit(3, 6, m_page);
            field->setPlainText(value.value_or(QString()));
            field->setObjectName(QString::fromLatin1(objectName));
            field->setPlaceholderText(placeholder);
            column->addWidget(field);
            return field;
        }
        // A missing value and a stored empty text are treated alike: both show the fallback
        // sentence in the paler colour.
        const bool present = value && !value->isEmpty();
        auto* label = new ThemeLabel(present ? *value : empty,
                                     present ? AppTheme::Colors::textSecondary : AppTheme::Colors::textTertiary,
                                     AppTheme::Typography::body(), m_page);
        label->setWordWrap(true);
        column->addWidget(label);
        return nullptr;
    };
    m_description = textBlock(tr("Description"), m_connection.connectionDescription(),
                              tr("Description of this connection"), tr("No description provided."),
                              "connectionDescriptionField");
    m_notes = textBlock(tr("Notes"), m_connection.notes(), tr("Notes"), tr("No notes."), "connectionNotesField");
    column->addStretch(1);
    // The one button serves both modes, so its label has to change together with the page.
    m_edit->setText(m_editing ? tr("Save") : tr("Edit"));
}

// Applies one small change and saves it at once. For edit mode only: after a failure it writes to
// all five controls, which are null on the reading page. The text fields are left alone, so
// unsaved typing survives either outcome.
void ConnectionDetailContent::keepAtOnce(const std::function<void()>& write)
{
    if (const auto failed = StoryBibleSaves::change(m_context, m_connection, write)) {
        // The record went back: so do the pickers, which always show what is stored.
        const QSignalBlocker quietType(m_type), quietStrength(m_strength), quietBoth(m_bidirectional),
            quietSource(m_endKind[0]), quietTarget(m_endKind[1]);
        // The closure does not tell which field it changed, so all five controls are set from the
        // record. Their signals are blocked meanwhile; otherwise resetting the switch would send
        // toggled and start another save.
        m_type->setCurrentIndex(int(m_connection.connectionType()));
        m_strength->setCurrentIndex(int(m_connection.strength()));
        m_bidirectional->setChecked(m_connection.isBidirectional());
        m_endKind[0]->setCurrentIndex(int(m_connection.sourceType()));
        m_endKind[1]->setCurrentIndex(int(m_connection.targetType()));
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    emit saved();
}

// The first click switches to editing; the next one saves the text fields together in one change
// and goes back to reading. The fields are used after the early return, where the edit page is
// known to exist.
void ConnectionDetailContent::toggleEdit()
{
    if (!m_editing) {
        m_editing = true;
        rebuild();
        return;
    }
    const auto description = unlessEmpty(m_description->toPlainText());
    const auto notes = unlessEmpty(m_notes->toPlainText());
    // An emptied name keeps the stored one; nothing is trimmed.
    const QString sourceName = m_endName[0]->text();
    const QString targetName = m_endName[1]->text();
    WorldbuildingConnection& c = m_connection;
    const auto failed = StoryBibleSaves::change(m_context, c, [&] {
        // Each field is assigned when it differs, so untouched ones are not written. Clearing a
        // description that held text compares no value with a value and stores no value.
        if (description != c.connectionDescription())
            c.connectionDescription = description;
        if (notes != c.notes())
            c.notes = notes;
        // A cleared field leaves the name as it was: with "Aru" stored, an empty field keeps
        // "Aru", while "Aru " with a space is stored as a new name.
        if (!sourceName.isEmpty() && sourceName != c.sourceName())
            c.sourceName = sourceName;
        if (!targetName.isEmpty() && targetName != c.targetName())
            c.targetName = targetName;
        // Set on each "Save", even when no text differs.
        c.updatedAt = QDateTime::currentDateTimeUtc();
    });
    // m_editing is still true and the page is not rebuilt, so the typed text stays and "Save" can
    // be clicked again.
    if (failed) {
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    // Cleared before rebuild(), which reads it to choose the page. The signal comes last, when the
    // record and the page already agree.
    m_editing = false;
    rebuild();
    emit saved();
}

ConnectionDetailSheet::ConnectionDetailSheet(store::ModelContext& context, WorldbuildingConnection& connection,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_connection(connection)
{
    setObjectName(QStringLiteral("connectionDetailSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(700, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    // Created with the sheet as parent, but the content's toolbar layout takes both buttons over
    // and makes the content widget their parent.
    m_done = new QPushButton(SymbolIcon::icon(u"checkmark"), tr("Done"), this);
    m_done->setObjectName(QStringLiteral("connectionDoneButton"));
    m_delete = new QPushButton(SymbolIcon::icon(u"trash", ThemeColor::named(u"red")), QString(), this);
    m_delete->setObjectName(QStringLiteral("connectionDeleteButton"));
    m_delete->setAccessibleName(tr("Delete"));
    m_delete->setToolTip(tr("Delete"));
    // The content must exist before the buttons are placed, as they go into its bar, and before
    // the window title is set, which it supplies.
    m_content = new ConnectionDetailContent(context, connection, this);
    // One toolbar: "Done" and the trash, then the content's title and its "Edit"/"Save".
    m_content->addLeadingToolbarItem(m_done);
    // Second call, so the trash stands to the right of "Done".
    m_content->addLeadingToolbarItem(m_delete);
    column->addWidget(m_content, 1);
    setWindowTitle(m_content->title());
    connect(m_content, &ConnectionDetailContent::saved, this, [this] { setWindowTitle(m_content->title()); });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // The button asks first; the removal itself is in the closure that confirmDelete hands on.
    connect(m_delete, &QPushButton::clicked, this, &ConnectionDetailSheet::confirmDelete);
}

void ConnectionDetailSheet::confirmDelete()
{
    // The message is built now, while the connection still exists to give its names.
    StoryListScreen::confirmDelete(this, QStringLiteral("deleteConnectionConfirmation"), tr("Delete Connection?"),
                                   connectionDeleteMessage(m_connection), tr("Delete Connection"), [this] {
                                       // A failed removal is reported and leaves the sheet open on
                                       // the connection.
                                       if (const auto failed = StoryBibleSaves::remove(m_context, m_connection)) {
                                           StorySheetSupport::showSaveError(this, *failed);
                                           return;
                                       }
                                       // After the removal the connection is not read again; the
                                       // sheet just closes. "Done" ends in accept() as well, so
                                       // the dialog's result does not tell a deletion from a plain
                                       // close.
                                       accept();
                                   });
}

} // namespace mirefell
