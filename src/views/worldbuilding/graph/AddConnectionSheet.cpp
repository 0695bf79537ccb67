/*
 * Builds the form for a new connection and turns its input into a stored record. The model
 * supplies the records in scope; m_offered keeps a copy of them, from which the element pickers
 * are filled and the "Add" button is judged. Every refill goes through fillElements, which resets
 * one end to its placeholder and then re-evaluates the button, so the button must exist before the
 * first fill. A signal from the store refreshes the copy while keeping choices that are still
 * there. "Add" looks both ends up again, decides between book and series, and closes the sheet
 * after a successful insert.
 */
#include "views/worldbuilding/graph/AddConnectionSheet.h"
#include "views/components/WheelFocusGuard.h"

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/SeriesScopeSupport.h"
#include "theme/Appearance.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "viewmodels/worldbuilding/WorldbuildingGraphModel.h"
#include "views/story/StorySheetSupport.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QLinearGradient>
#include <QButtonGroup>

#include <algorithm>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// A picker's open list is at least as wide as its widest entry (symbol, text and the list's own
// margins), so a long label such as "Native Species" shows whole however narrow the closed box.
void fitListToEntries(QComboBox* picker)
{
    // Measured with the font of the open list, which is what the width is for. Call this after the
    // entries are in: it reads the items present now and does not follow later additions, which is
    // why fillElements calls it again.
    const QFontMetrics metrics(picker->view()->font());
    int widest = 0;
    for (int i = 0; i < picker->count(); ++i) {
        int width = metrics.horizontalAdvance(picker->itemText(i));
        if (!picker->itemIcon(i).isNull())
            width += picker->iconSize().width() + 8;
        widest = std::max(widest, width);
    }
    // For example, a widest entry of 100 with a 16 wide icon counts 124; with a frame of 1 on
    // either side the list gets 124 + 2 + 32 = 158. An empty picker comes to the frame alone.
    const int frame = 2 * picker->view()->frameWidth() + 32; // item padding and a scroll bar's room
    picker->view()->setMinimumWidth(widest + frame);
}

// The element picker's box: backgroundSecondary with corners of radius 8.
class ElementBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::Colors::backgroundSecondary.resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// A text field three lines tall that grows with its text up to six lines, then scrolls.
void growWithText(QPlainTextEdit* field)
{
    // Counts laid out lines, not paragraphs: one paragraph wrapped over three lines plus a short
    // one make 4. With a line height of 17 and a frame of 10 that gives 4 * 17 + 10 = 78. A block
    // not laid out yet reports no lines and is counted as one. The field is captured by value
    // because the closure outlives this function.
    const auto fit = [field] {
        const int lineHeight = QFontMetrics(field->font()).lineSpacing();
        const int frame = 2 * field->frameWidth() + int(field->document()->documentMargin() * 2);
        int lines = 0;
        for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        field->setFixedHeight(lineHeight * std::clamp(lines, 3, 6) + frame);
    };
    // The field is the context object, so the connection ends with it and the closure cannot run
    // on a deleted field.
    QObject::connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, field,
                     fit);
    // No size change has been signalled yet, so the starting height is set by hand: an empty
    // document has one block, which the clamp raises to three lines.
    fit();
}

} // namespace

using story::SeriesCreationScope;
using story::SeriesScopeSupport;

// Builds the whole form, then fills the element pickers, then starts listening to the store. That
// order matters, as the slots use widgets made along the way. The document id is also kept in a
// member because the scope choice and addConnection need it later, while the series id is handed
// on to the model and asked back through currentSeriesId().
AddConnectionSheet::AddConnectionSheet(store::ModelContext& context, std::optional<QString> documentId,
                                       std::optional<QString> seriesId, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_documentId(documentId),
      m_model(new WorldbuildingGraphModel(context, documentId, std::move(seriesId)))
{
    setObjectName(QStringLiteral("addConnectionSheet"));
    setWindowTitle(tr("Add Connection"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(700, 600);
    m_offered = m_model->recordsInScope();

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The wheel scrolls the form; a picker takes it only once clicked or tabbed into.
    WheelFocusGuard::install(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* badge = new QLabel(page);
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    header->addWidget(badge);
    auto* pickers = new QVBoxLayout;
    pickers->setSpacing(6);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(12);
    m_type = new QComboBox(page);
    m_type->setObjectName(QStringLiteral("typePicker"));
    m_type->setAccessibleName(tr("Type"));
    // The enum value travels as item data and is read back through currentData(), so later code
    // does not depend on the item's text. The display name is the translation key at run time;
    // where tr() finds no entry it shows the name itself.
    for (ConnectionType type : allCases<ConnectionType>())
        m_type->addItem(SymbolIcon::icon(symbolName(type), ThemeColor::named(storyColorName(colorName(type)))),
                        tr(qPrintable(displayName(type))), int(type));
    m_strength = new QComboBox(page);
    m_strength->setObjectName(QStringLiteral("strengthPicker"));
    m_strength->setAccessibleName(tr("Strength"));
    for (ConnectionStrength strength : allCases<ConnectionStrength>())
        m_strength->addItem(tr(qPrintable(displayName(strength))), int(strength));
    // Uses the enum value as a row number, which holds as long as allCases lists the values in
    // order from 0. The kind pickers below rely on the same match.
    m_strength->setCurrentIndex(int(ConnectionStrength::moderate));
    fitListToEntries(m_type);
    fitListToEntries(m_strength);
    pickerRow->addWidget(m_type);
    pickerRow->addWidget(m_strength);
    pickerRow->addStretch(1);
    pickers->addLayout(pickerRow);
    m_bidirectional = new QCheckBox(tr("Bidirectional"), page);
    m_bidirectional->setObjectName(QStringLiteral("bidirectionalSwitch"));
    pickers->addWidget(m_bidirectional);
    header->addLayout(pickers, 1);
    column->addLayout(header);
    // Draws the badge for the type now chosen. It runs once at the end of this setup, then on a
    // change of type or appearance.
    const auto showBadge = [this, badge] {
        const auto type = ConnectionType(m_type->currentData().toInt());
        const QColor colour = ThemeColor::named(storyColorName(colorName(type))).resolve(badge);
        // A disc shaded from the type colour at 30 % (top leading) to 10 % (bottom trailing).
        const qreal ratio = badge->devicePixelRatioF();
        // The pixmap is made in device pixels and then told its ratio: at ratio 2 it holds 128 by
        // 128 pixels, yet is still painted in coordinates from 0 to 64.
        QPixmap disc(QSize(64, 64) * ratio);
        disc.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content; without this the corners outside the disc could show
        // garbage.
        disc.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the pixmap before
            // the label takes it.
            QPainter paint(&disc);
            paint.setRenderHint(QPainter::Antialiasing);
            QLinearGradient shade(QPointF(0, 0), QPointF(64, 64));
            QColor from = colour;
            from.setAlphaF(0.3);
            QColor to = colour;
            to.setAlphaF(0.1);
            shade.setColorAt(0, from);
            shade.setColorAt(1, to);
            paint.setPen(Qt::NoPen);
            paint.setBrush(shade);
            paint.drawEllipse(QRectF(0, 0, 64, 64));
            // Centres the symbol: (64 - 28) / 2 = 18 on either side.
            paint.drawPixmap(QPointF(18, 18), SymbolIcon::pixmap(symbolName(type), 28, colour, ratio));
        }
        badge->setPixmap(disc);
    };
    // Connected after the items were added, so filling the picker did not draw anything; the first
    // badge comes from the direct call below.
    connect(m_type, &QComboBox::currentIndexChanged, this, showBadge);
    // The badge's symbol and fill are resolved colours: a change of appearance draws them again
    // (queued, so the badge has taken the new palette first).
    connect(&Appearance::shared(), &Appearance::appearanceChanged, badge, showBadge, Qt::QueuedConnection);
    showBadge();

    const auto heading = [page](const QString& text) {
        return new ThemeLabel(text, AppTheme::Colors::textPrimary, AppTheme::Typography::headline(), page);
    };
    column->addWidget(heading(tr("Endpoints")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // Builds one end's column and stores its two pickers in the members for that end. It captures
    // by reference and is called just below while the constructor runs; the slots inside capture
    // source by value because they run later.
    const auto endpointCard = [&](bool source) {
        auto* card = new QVBoxLayout;
        card->setSpacing(4);
        card->addWidget(new ThemeLabel(source ? tr("Source") : tr("Target"), AppTheme::Colors::textTertiary,
                                       AppTheme::Typography::captionSemibold(), page));
        auto* kind = new QComboBox(page);
        kind->setObjectName(source ? QStringLiteral("sourceTypePicker") : QStringLiteral("targetTypePicker"));
        kind->setAccessibleName(source ? tr("Source Type") : tr("Target Type"));
        for (WorldbuildingNodeType type : allCases<WorldbuildingNodeType>())
            kind->addItem(SymbolIcon::icon(symbolName(type), ThemeColor::named(storyColorName(colorName(type)))),
                          tr(qPrintable(displayName(type))), int(type));
        // Set before the signal is connected. The slot runs fillElements, which ends in
        // updateAddButton and so needs both ends and m_add, none of which are complete at this
        // point.
        kind->setCurrentIndex(int(WorldbuildingNodeType::culture));
        fitListToEntries(kind);
        auto* element = new QComboBox(page);
        element->setObjectName(source ? QStringLiteral("sourceElementPicker") : QStringLiteral("targetElementPicker"));
        element->setAccessibleName(tr("Element"));
        card->addWidget(kind);
        // The element picker sits in a box of its own: padded 8, backgroundSecondary, radius 8.
        auto* box = new ElementBox(page);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        boxLayout->addWidget(element);
        card->addWidget(box);
        (source ? m_sourceKind : m_targetKind) = kind;
        (source ? m_sourceElement : m_targetElement) = element;
        // A new kind offers that kind's records; the record chosen for the old kind goes.
        connect(kind, &QComboBox::currentIndexChanged, this, [this, source] { fillElements(source); });
        connect(element, &QComboBox::currentIndexChanged, this, [this] { updateAddButton(); });
        return card;
    };
    grid->addLayout(endpointCard(true), 0, 0);
    grid->addLayout(endpointCard(false), 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    column->addWidget(heading(tr("Description")));
    m_description = new QPlainTextEdit(page);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(tr("Description of this connection"));
    m_description->setTabChangesFocus(true);
    growWithText(m_description);
    column->addWidget(m_description);
    column->addWidget(heading(tr("Notes")));
    m_notes = new QPlainTextEdit(page);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setPlaceholderText(tr("Notes"));
    m_notes->setTabChangesFocus(true);
    growWithText(m_notes);
    column->addWidget(m_notes);

    const auto seriesInForce = m_model->currentSeriesId();
    const auto choices = SeriesScopeSupport::availableCreationScopes(m_documentId, seriesInForce);
    // With fewer than two choices m_scope and m_scopeRow stay null, and addConnection works the
    // scope out from the ids instead.
    if (choices.size() >= 2) {
        column->addWidget(heading(tr("Save To")));
        m_scopeRow = new QWidget(page);
        m_scopeRow->setObjectName(QStringLiteral("scopePicker"));
        m_scopeRow->setAccessibleName(tr("Scope"));
        auto* row = new QHBoxLayout(m_scopeRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // A button group is exclusive by default, so checking one segment releases the other. The
        // ids given to the buttons are the enum values that addConnection compares with
        // checkedId().
        m_scope = new QButtonGroup(m_scopeRow);
        const auto initial = SeriesScopeSupport::initialCreationScope(SeriesCreationScope::thisBook, m_documentId,
                                                                      seriesInForce);
        for (SeriesCreationScope choice : choices) {
            auto* segment = new QPushButton(SeriesScopeSupport::displayTitle(choice, seriesInForce), m_scopeRow);
            segment->setCheckable(true);
            segment->setChecked(choice == initial);
            m_scope->addButton(segment, int(choice));
            row->addWidget(segment);
        }
        row->addStretch(1);
        column->addWidget(m_scopeRow);
    }
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_add = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    m_add->setObjectName(QStringLiteral("addConnectionButton"));
    m_add->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The click goes to addConnection and the box's accepted signal is left unconnected, so the
    // dialog closes after a successful insert and not merely because the button was pressed.
    connect(m_add, &QPushButton::clicked, this, &AddConnectionSheet::addConnection);
    outer->addWidget(buttons);

    // The first fill has to wait until here, since it sets the state of m_add and reads the
    // pickers of both ends.
    fillElements(true);
    fillElements(false);
    // The pickers follow the store while the sheet is open: a record added elsewhere is offered,
    // one deleted elsewhere leaves, and a choice still offered stays chosen.
    connect(&m_context, &store::ModelContext::didSave, this, [this] { refreshOffered(); });
}

// Reloads the scope and the offered records, then refills both ends. Each end's id is read before
// the refill, because fillElements goes back to the placeholder.
void AddConnectionSheet::refreshOffered()
{
    m_model->refreshScope();
    m_offered = m_model->recordsInScope();
    for (bool source : {true, false}) {
        QComboBox* element = source ? m_sourceElement : m_targetElement;
        const QString chosen = element->currentData().toString();
        fillElements(source);
        // Row 0 is the placeholder and findData gives -1 for a missing id, so just a result above
        // 0 is a real record. If the chosen record stood at row 3 and one before it was deleted,
        // it is found at row 2 and selected there; if it is gone itself, the placeholder stays.
        if (const int again = chosen.isEmpty() ? -1 : element->findData(chosen); again > 0) {
            const QSignalBlocker block(element);
            element->setCurrentIndex(again);
        }
    }
    // Needed although fillElements has already judged the button: it did so with the placeholder
    // selected, and the blocked reselection above sends no signal.
    updateAddButton();
}

// The model is created without being given an owner, so the sheet deletes it.
AddConnectionSheet::~AddConnectionSheet()
{
    delete m_model;
}

// Rebuilds one end's list from m_offered for the kind chosen there and drops the previous choice.
// It does not reload m_offered; callers that need fresh records do that first.
void AddConnectionSheet::fillElements(bool source)
{
    QComboBox* kind = source ? m_sourceKind : m_targetKind;
    QComboBox* element = source ? m_sourceElement : m_targetElement;
    const auto type = WorldbuildingNodeType(kind->currentData().toInt());
    // Clearing and filling would emit currentIndexChanged on the way and judge the button against
    // a half-built list. It is judged once, at the end.
    const QSignalBlocker block(element);
    element->clear();
    // The placeholder carries an empty id, which offered() refuses, so "Add" is disabled while it
    // is selected.
    element->addItem(tr("Select element..."), QString());
    for (const WorldbuildingNode& node : m_offered)
        if (node.type() == type)
            element->addItem(node.name(), node.id());
    element->setCurrentIndex(0);
    fitListToEntries(element);
    updateAddButton();
}

// Kind and id must both match one entry. An empty id is turned away before the search, and an
// empty list gives false.
bool AddConnectionSheet::offered(WorldbuildingNodeType type, const QString& id) const
{
    if (id.isEmpty())
        return false;
    return std::any_of(m_offered.begin(), m_offered.end(),
                       [&](const WorldbuildingNode& node) { return node.type() == type && node.id() == id; });
}

void AddConnectionSheet::updateAddButton()
{
    m_add->setEnabled(offered(WorldbuildingNodeType(m_sourceKind->currentData().toInt()),
                              m_sourceElement->currentData().toString())
                      && offered(WorldbuildingNodeType(m_targetKind->currentData().toInt()),
                                 m_targetElement->currentData().toString()));
}

void AddConnectionSheet::addConnection()
{
    // The records may have gone since the sheet opened: take the lists afresh.
    m_offered = m_model->recordsInScope();
    const auto sourceType = WorldbuildingNodeType(m_sourceKind->currentData().toInt());
    const auto targetType = WorldbuildingNodeType(m_targetKind->currentData().toInt());
    const QString sourceId = m_sourceElement->currentData().toString();
    const QString targetId = m_targetElement->currentData().toString();
    // Fetches the name from the fresh list, so the connection stores the record's present name and
    // not the text the picker was filled with. No value means that the record has left the scope.
    const auto nameOf = [this](WorldbuildingNodeType type, const QString& id) -> std::optional<QString> {
        for (const WorldbuildingNode& node : m_offered)
            if (node.type() == type && node.id() == id)
                return node.name();
        return std::nullopt;
    };
    const auto sourceName = nameOf(sourceType, sourceId);
    const auto targetName = nameOf(targetType, targetId);
    // Just the end that lost its record is refilled, so a valid choice at the other end survives.
    // The refill selects the placeholder, which disables "Add" until a new choice is made.
    if (!sourceName || !targetName) {
        StorySheetSupport::showSaveError(this, tr("One of the chosen records no longer exists. Choose it again."));
        if (!sourceName)
            fillElements(true);
        if (!targetName)
            fillElements(false);
        return;
    }

    // Stays null when no series is in force, when the fetch fails or when no stored series has
    // that id; the code below treats the three alike.
    WritingSeries* selectedSeries = nullptr;
    if (const auto& seriesId = m_model->currentSeriesId())
        if (const auto all = m_context.fetch<WritingSeries>())
            for (WritingSeries* series : *all)
                if (series->id() == *seriesId) {
                    selectedSeries = series;
                    break;
                }
    // With a picker its checked segment decides. Without one, the connection is shared when there
    // is no book but a series is in force.
    const bool shared = m_scope ? m_scope->checkedId() == int(SeriesCreationScope::sharedSeries)
                                : (!m_documentId && m_model->currentSeriesId().has_value());
    std::optional<QString> documentId;
    WritingSeries* series = nullptr;
    // A record gets a document id or a series, not both. With book "b1" and a series that was
    // found, the shared choice gives no document id and the series, while the other gives "b1" and
    // a null series.
    if (shared && selectedSeries) {
        series = selectedSeries;
    } else {
        // A series bible that cannot be found: the connection stays with the book rather than
        // being stored with no scope at all.
        documentId = m_documentId;
        series = m_documentId ? nullptr : selectedSeries;
    }
    auto record = std::make_unique<WorldbuildingConnection>(
        sourceType, sourceId, *sourceName, targetType, targetId, *targetName,
        ConnectionType(m_type->currentData().toInt()), ConnectionStrength(m_strength->currentData().toInt()),
        documentId, series);
    const QString description = m_description->toPlainText();
    const QString notes = m_notes->toPlainText();
    // Empty text is stored as no value, so "nothing entered" has one form. Text made of spaces is
    // kept as typed.
    record->connectionDescription = description.isEmpty() ? std::nullopt : std::optional<QString>(description);
    record->notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    record->isBidirectional = m_bidirectional->isChecked();
    store::Record* inserted = nullptr;
    // The record is moved into the call, so inserted is the way to reach it afterwards. On failure
    // the form keeps its input and the next click builds a new record.
    if (const auto failed = StoryBibleSaves::insert(m_context, std::move(record), &inserted)) {
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    // The static cast holds because the record made above is a WorldbuildingConnection. It is set
    // before accept() so that whoever reacts to the closing can already read added().
    m_added = static_cast<WorldbuildingConnection*>(inserted);
    accept();
}

} // namespace mirefell
