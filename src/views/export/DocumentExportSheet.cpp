/*
 * Builds the export sheet, a window-modal dialog whose widgets mirror a DocumentExportSheetState.
 * User edits go into the state through setters, and the state's signals run the refresh methods,
 * which copy its values back into the widgets. The constructor creates the state first, then the
 * sections that read it, then the signal connections, and finally fills the widgets once by hand.
 * The export button asks for a destination, gathers the chosen settings into a request, starts a
 * DocumentExportJob and closes the sheet without waiting for the result.
 */
#include "views/export/DocumentExportSheet.h"
#include "views/components/WheelFocusGuard.h"

#include "models/workspace/WorkspaceAsset.h"
#include "platform/ColorNames.h"
#include "models/writing/SubmissionPreferences.h"
#include "platform/Settings.h"
#include "platform/store/ModelContext.h"
#include "services/audio/AudiobookCoverArtValidator.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/DocumentExportJob.h"
#include "views/components/ActivitySpinner.h"
#include "views/export/SubmissionPreviewView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include "views/export/ExportFolder.h"
#include "views/export/ExportSavePanel.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// Looks the colour up at call time for the current light or dark appearance. FormatRow calls it on
// each paint instead of storing the result, so a repaint is enough to follow a theme change.
QColor accentColor(DocumentExportFormat format)
{
    return ColorNames::resolve(DocumentExportSheetState::formatColor(format), Appearance::isDark());
}

// A caption in the secondary text colour, resolved as it paints so it follows light and dark.
QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new ThemeLabel(text, AppTheme::Colors::textSecondary, AppTheme::Typography::caption, parent);
    label->setWordWrap(true);
    return label;
}

// A section of the grouped form: a header above a rounded box, an optional footer below.
struct Section {
    // Goes into the form's layout and is the parent for controls placed in the section.
    QWidget* widget = nullptr;
    // Belongs to the inner box; rows and nested layouts are added here so that they land between
    // the header and the footer.
    QVBoxLayout* body = nullptr;
};

// The caller adds `widget` to a layout and fills `body`. The given parent is provisional for
// sections that go into the form, because adding them to a layout reparents them to the widget
// which owns that layout. An empty footer creates no label, so no blank gap is left below the box.
Section makeSection(const QString& header, const QString& footer, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* outer = new QVBoxLayout(widget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto* title = new QLabel(header, widget);
    title->setFont(AppTheme::Typography::captionSemibold());
    title->setForegroundRole(QPalette::PlaceholderText);
    outer->addWidget(title);
    auto* box = new QFrame(widget);
    box->setObjectName(QStringLiteral("formSectionBox"));
    box->setFrameShape(QFrame::StyledPanel);
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Base);
    auto* body = new QVBoxLayout(box);
    body->setContentsMargins(12, 8, 12, 8);
    body->setSpacing(8);
    outer->addWidget(box);
    if (!footer.isEmpty())
        outer->addWidget(captionLabel(footer, widget));
    return {widget, body};
}

// One tappable format row: icon tile, name and description, and a checkmark when selected.
class FormatRow : public QWidget {
public:
    // `onPointerChoice` follows a choice made with the mouse.
    FormatRow(DocumentExportFormat format, std::function<void()> onTap, std::function<void()> onPointerChoice,
              QWidget* parent)
        : QWidget(parent), m_format(format), m_onTap(std::move(onTap)), m_onPointerChoice(std::move(onPointerChoice))
    {
        // The row is a plain widget that paints itself, so the pointer shape, the focus policy and
        // the accessible texts a button would bring have to be set by hand. Strong focus accepts
        // both Tab and clicks; without it the key handling below would never be reached.
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(exportformat::displayName(format));
        setAccessibleDescription(exportformat::description(format));
        setMinimumHeight(48);
        // The enum value keeps names distinct when two formats share an extension: extension "txt"
        // with enum value 5 gives "formatRow-txt-5".
        setObjectName(QStringLiteral("formatRow-") + exportformat::fileExtension(format) + u'-'
                      + QString::number(int(format)));
    }
    // Changes only how the row looks. The selection itself lives in the sheet state, and refresh()
    // passes it to the rows; a tap never calls this directly.
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {360, 48}; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only inside the row, so pressing and then dragging off it cancels
        // the choice, as with a normal button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // The choice is made before the pointer callback, so any refresh it sets off has
            // already updated the export button when the callback checks whether that button is
            // enabled. This callback is called without a check and so must be supplied, while the
            // pointer one may be empty.
            m_onTap();
            if (m_onPointerChoice)
                m_onPointerChoice();
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return is consumed here, so on a focused row it selects the format and does not reach
        // the dialog's default button. Other keys go to the base class, which leaves them
        // unhandled, so Escape can still travel up and close the sheet.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            m_onTap();
        else
            QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centres the 36-pixel icon tile vertically: at the minimum height of 48 it starts at y =
        // 6.
        const QRectF tile(0, (height() - 36) / 2.0, 36, 36);
        QPainterPath path;
        path.addRoundedRect(tile, 8, 8);
        const QColor accent = accentColor(m_format);
        const QColor fill = m_selected ? AppTheme::Colors::primaryAction.resolve(this)
                                       : AppTheme::Colors::secondaryActionBackground.resolve(this);
        p.fillPath(path, fill);
        // The tint swaps along with the fill: on the primary action fill the symbol uses that
        // colour's matching foreground, and on the neutral fill it shows the format's own accent.
        const QColor symbolTint = m_selected ? AppTheme::Colors::primaryActionForeground.resolve(this) : accent;
        SymbolIcon::icon(exportformat::icon(m_format), symbolTint).paint(&p, tile.adjusted(8, 8, -8, -8).toRect());
        QFont nameFont = AppTheme::Typography::font(AppTheme::Typography::TextStyle::subheadline, QFont::Medium);
        p.setFont(nameFont);
        p.setPen(AppTheme::Colors::textPrimary.resolve(this));
        const QFontMetrics nameMetrics(nameFont);
        const QFont captionFont = AppTheme::Typography::caption();
        const QFontMetrics captionMetrics(captionFont);
        // Name, a 2-pixel gap and description are measured as one block and centred together, so
        // larger fonts keep the two lines balanced around the middle of the row.
        const int textHeight = nameMetrics.height() + 2 + captionMetrics.height();
        const int top = (height() - textHeight) / 2;
        // Text starts 12 pixels after the 36-pixel tile. A selected row also gives up 32 pixels at
        // the right for the checkmark: at width 360 the text runs from 48 to 328 and the mark
        // covers 338 to 358. Unselected, the text may use the full width. The description is
        // elided to this space.
        const int left = 48;
        const int right = m_selected ? width() - 32 : width();
        p.drawText(QRect(left, top, right - left, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   exportformat::displayName(m_format));
        p.setFont(captionFont);
        p.setPen(AppTheme::Colors::textSecondary.resolve(this));
        p.drawText(QRect(left, top + nameMetrics.height() + 2, right - left, captionMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   captionMetrics.elidedText(exportformat::description(m_format), Qt::ElideRight, right - left));
        if (m_selected) {
            SymbolIcon::icon(QStringLiteral("checkmark.circle.fill"), accent)
                .paint(&p, QRect(width() - 22, (height() - 20) / 2, 20, 20));
        }
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::Colors::accent.resolve(this), 1, Qt::DotLine));
            // Drawn one pixel smaller at the right and bottom, because an outline along the full
            // rectangle would fall outside the widget on those two edges and be clipped.
            p.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 6, 6);
        }
    }

private:
    DocumentExportFormat m_format;
    std::function<void()> m_onTap;
    std::function<void()> m_onPointerChoice;
    bool m_selected = false;
};

// `valueLabel`, when given, receives the label holding the value so that the caller can change its
// text later. The row owns the label, so the pointer is valid only as long as the row is.
QWidget* infoRow(const QString& label, const QString& value, QWidget* parent, QLabel** valueLabel = nullptr,
                 bool secondaryValue = false)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label, row);
    name->setForegroundRole(QPalette::PlaceholderText);
    auto* text = new QLabel(value, row);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (secondaryValue)
        text->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(name);
    layout->addStretch();
    layout->addWidget(text);
    if (valueLabel)
        *valueLabel = text;
    return row;
}

} // namespace

DocumentExportSheet::DocumentExportSheet(const WritingDocument& document, DocumentExportFormat initialFormat,
                                         const WorkspaceAssetStore& assets, QWidget* parent, Settings* settings,
                                         store::ModelContext* context, DocumentManager* library)
    : QDialog(parent), m_context(context), m_library(library), m_assets(assets)
{
    setObjectName(QStringLiteral("DocumentExportSheet"));
    setWindowTitle(tr("Export Document"));
    setWindowModality(Qt::WindowModal);
    // Closing through accept() or reject() only hides the sheet; deleting it is left to its owner
    // or its parent, so a caller can still read the object after it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(560, 720);
    // Must come before the sections are built, since they read initial values from the state and
    // connect to it. Without a settings object the standard one is used. The sheet is the state's
    // parent, so both go away together.
    m_state = new DocumentExportSheetState(document, initialFormat, settings ? *settings : Settings::standard(), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title bar: Cancel in the cancellation place at the leading edge, the title centred.
    auto* titleBar = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(16, 12, 16, 8);
    auto* cancel = new QPushButton(tr("Cancel"), titleBar);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, so with focus on Cancel the
    // Return key would press it. This leaves Return to the export button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* title = new QLabel(tr("Export Document"), titleBar);
    title->setFont(AppTheme::Typography::headlineSemibold());
    titleLayout->addWidget(cancel);
    titleLayout->addStretch();
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    // Mirrors the width of Cancel at the trailing side. With equal space at both ends the two
    // stretches centre the title in the whole bar and not merely in what Cancel leaves over.
    titleLayout->addSpacing(cancel->sizeHint().width());
    layout->addWidget(titleBar);

    auto* scroll = new QScrollArea(this);
    // Lets the form take the width of the viewport, so wrapped captions reflow as the sheet is
    // resized.
    scroll->setWidgetResizable(true);
    // The wheel scrolls the form; a picker takes it only once clicked or tabbed into.
    WheelFocusGuard::install(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("exportForm"));
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 8, 16, 16);
    formLayout->setSpacing(18);
    formLayout->addWidget(buildFormatSection(
        tr("Common Exports"), DocumentExportSheetState::commonFormats(),
        tr("Start here for the formats most writers reach for while revising or sharing drafts.")));
    formLayout->addWidget(buildFormatSection(
        tr("Publishing & Sharing"), DocumentExportSheetState::publishingFormats(),
        tr("Use these formats when you need ebook, screenplay, web, plain text, or audio delivery.")));
    formLayout->addWidget(buildGuidanceSection());
    // These three containers are kept because refresh() shows or hides each according to the
    // selected format. They must all exist before refresh() first runs at the end of the
    // constructor.
    formLayout->addWidget(m_epubSection = buildEpubSection());
    formLayout->addWidget(m_audiobookSection = buildAudiobookSection());
    formLayout->addWidget(m_submissionSection = buildSubmissionSection());
    formLayout->addWidget(buildInfoSection());
    formLayout->addStretch();
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    // The action bar stays in view below the form.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("exportActionBar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, AppTheme::Colors::backgroundSecondary.resolve(bar));
    bar->setPalette(barPalette);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 16, 16, 16);
    barLayout->setSpacing(8);
    auto* divider = new QFrame(bar);
    divider->setFrameShape(QFrame::HLine);
    barLayout->addWidget(divider);
    // The export button: full width, filled in the accent colour.
    m_exportButton = new StyledButton(QString(), PrimaryButtonStyle{}, bar);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_exportButton->setDefault(true);
    m_exportButton->setMinimumHeight(34);
    // This layout sits inside the button and holds just the spinner; the stretch after it keeps
    // the spinner at the leading edge. The button's own text is not part of the layout.
    auto* buttonLayout = new QHBoxLayout(m_exportButton);
    buttonLayout->setContentsMargins(12, 0, 12, 0);
    m_spinner = new ActivitySpinner(ControlSize::small, m_exportButton);
    // The spinner stands at the leading edge, clear of the centred text.
    buttonLayout->addWidget(m_spinner);
    buttonLayout->addStretch();
    connect(m_exportButton, &QPushButton::clicked, this, &DocumentExportSheet::showSaveDialog);
    barLayout->addWidget(m_exportButton);
    barLayout->addWidget(captionLabel(tr("After you choose a save location, the export runs in the background and the "
                                         "header shows progress when needed."),
                                      bar));
    layout->addWidget(bar);

    // Connected only after all sections exist, because the slots use their widgets without null
    // checks, apart from the preview. A change of format or export state updates the form, a
    // submission setting redraws the preview, and a new asset list rebuilds the cover picker.
    connect(m_state, &DocumentExportSheetState::selectedFormatChanged, this, &DocumentExportSheet::refresh);
    connect(m_state, &DocumentExportSheetState::isExportingChanged, this, &DocumentExportSheet::refresh);
    connect(m_state, &DocumentExportSheetState::submissionSettingsChanged, this, &DocumentExportSheet::refreshPreview);
    connect(m_state, &DocumentExportSheetState::workspaceAssetsChanged, this, &DocumentExportSheet::refreshCoverPicker);
    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, &DocumentExportSheet::reloadAssets);
    // Brings the widgets in line with the state, since earlier changes had no listeners. The cover
    // picker is filled only through workspaceAssetsChanged, so this call has to follow that
    // connection.
    reloadAssets();
    refresh();
    refreshPreview();
}

// Gives nullptr for a format that is in neither section. The row belongs to its section, so the
// caller must not delete it.
QWidget* DocumentExportSheet::formatRow(DocumentExportFormat format) const
{
    const auto found = m_rows.find(format);
    return found == m_rows.end() ? nullptr : found->second;
}

QWidget* DocumentExportSheet::buildFormatSection(const QString& header, const std::vector<DocumentExportFormat>& formats,
                                                 const QString& footer)
{
    Section section = makeSection(header, footer, this);
    for (DocumentExportFormat format : formats) {
        // A format clicked with the mouse hands the keyboard to the default button, so Return
        // goes on with the export; the row itself would only choose the format again.
        auto* row = new FormatRow(
            format, [this, format] { m_state->setSelectedFormat(format); },
            [this] {
                // The export button is created after the rows, which works because this runs only
                // on a click, long after construction. While an export is running the button is
                // disabled and could not take focus, so focus stays on the row.
                if (m_exportButton->isEnabled())
                    m_exportButton->setFocus(Qt::OtherFocusReason);
            },
            section.widget);
        // One row is kept per format. The two format lists must therefore not overlap: a repeated
        // format would replace the earlier entry, and that earlier row would no longer get its
        // selected look from refresh().
        m_rows[format] = row;
        section.body->addWidget(row);
    }
    return section.widget;
}

QWidget* DocumentExportSheet::buildGuidanceSection()
{
    Section section = makeSection(tr("What Happens Next"), {}, this);
    auto* first = new QWidget(section.widget);
    auto* firstLayout = new QHBoxLayout(first);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    auto* folder = new QLabel(first);
    folder->setPixmap(SymbolIcon::icon(QStringLiteral("folder")).pixmap(16, 16));
    auto* text = new QLabel(tr("Choose where to save the exported file in the next step."), first);
    text->setWordWrap(true);
    text->setFont(AppTheme::Typography::bodySmall());
    firstLayout->addWidget(folder, 0, Qt::AlignTop);
    firstLayout->addWidget(text, 1);
    section.body->addWidget(first);
    // The icon and text stay empty here; refresh() fills them from the selected format's note and
    // hides the whole row when there is none.
    m_noteRow = new QWidget(section.widget);
    auto* noteLayout = new QHBoxLayout(m_noteRow);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    m_noteIcon = new QLabel(m_noteRow);
    m_noteLabel = captionLabel({}, m_noteRow);
    m_noteLabel->setObjectName(QStringLiteral("formatNote"));
    noteLayout->addWidget(m_noteIcon, 0, Qt::AlignTop);
    noteLayout->addWidget(m_noteLabel, 1);
    section.body->addWidget(m_noteRow);
    return section.widget;
}

QWidget* DocumentExportSheet::buildEpubSection()
{
    Section section = makeSection(tr("ePUB Options"),
                                  tr("The ePUB will include a title page, table of contents, and properly formatted chapters."),
                                  this);
    m_epubAuthor = new QLineEdit(section.widget);
    m_epubAuthor->setObjectName(QStringLiteral("epubAuthor"));
    m_epubAuthor->setPlaceholderText(tr("Author Name"));
    m_epubAuthor->setAccessibleName(tr("Author Name"));
    m_epubAuthor->setText(m_state->author());
    // textEdited fires for typing but not for setText(), so when the optionsChanged handler below
    // writes to this field, the change is not sent back to the state as a new edit.
    connect(m_epubAuthor, &QLineEdit::textEdited, m_state, &DocumentExportSheetState::setAuthor);
    auto* publisher = new QLineEdit(section.widget);
    publisher->setObjectName(QStringLiteral("epubPublisher"));
    publisher->setPlaceholderText(tr("Publisher (optional)"));
    publisher->setAccessibleName(tr("Publisher (optional)"));
    connect(publisher, &QLineEdit::textEdited, m_state, &DocumentExportSheetState::setPublisher);
    auto* toggleRow = new QWidget(section.widget);
    auto* toggleLayout = new QHBoxLayout(toggleRow);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    auto* labels = new QVBoxLayout();
    labels->addWidget(new QLabel(tr("Auto-detect Chapters"), toggleRow));
    labels->addWidget(captionLabel(tr("Use headings and bold text as chapter breaks"), toggleRow));
    auto* toggle = new QCheckBox(toggleRow);
    toggle->setObjectName(QStringLiteral("autoDetectChapters"));
    toggle->setAccessibleName(tr("Auto-detect Chapters"));
    // Set before connecting, so showing the stored value does not count as a change by the user.
    toggle->setChecked(m_state->useHeadingsAsChapters());
    connect(toggle, &QCheckBox::toggled, m_state, &DocumentExportSheetState::setUseHeadingsAsChapters);
    toggleLayout->addLayout(labels, 1);
    toggleLayout->addWidget(toggle);
    // Named fields as in the submission section: the name stays beside the field once it holds text.
    auto* fields = new QFormLayout();
    fields->addRow(tr("Author Name"), m_epubAuthor);
    fields->addRow(tr("Publisher (optional)"), publisher);
    section.body->addLayout(fields);
    section.body->addWidget(toggleRow);
    // Both author fields edit the same state value, and this keeps them equal. If "Ann" is typed
    // in the ePUB field, that field already matches and is skipped, while the audiobook field
    // receives "Ann". The comparison matters because setText() moves the cursor to the end, which
    // would disturb typing in the middle of a name. The audiobook field is created by the next
    // builder, so the signal must not fire before that one has run.
    connect(m_state, &DocumentExportSheetState::optionsChanged, this, [this] {
        if (m_epubAuthor->text() != m_state->author())
            m_epubAuthor->setText(m_state->author());
        if (m_audiobookAuthor->text() != m_state->author())
            m_audiobookAuthor->setText(m_state->author());
    });
    return section.widget;
}

QWidget* DocumentExportSheet::buildAudiobookSection()
{
    Section section = makeSection(tr("Audiobook Options"),
                                  tr("Title and author metadata apply only to the .m4b audiobook. Cover art is included "
                                     "only when you choose a readable cover or image asset."),
                                  this);
    m_audiobookAuthor = new QLineEdit(section.widget);
    m_audiobookAuthor->setObjectName(QStringLiteral("audiobookAuthor"));
    m_audiobookAuthor->setPlaceholderText(tr("Author Name"));
    m_audiobookAuthor->setAccessibleName(tr("Author Name"));
    m_audiobookAuthor->setText(m_state->author());
    connect(m_audiobookAuthor, &QLineEdit::textEdited, m_state, &DocumentExportSheetState::setAuthor);
    auto* pickerRow = new QWidget(section.widget);
    auto* pickerLayout = new QHBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(new QLabel(tr("Cover Art"), pickerRow));
    m_coverPicker = new QComboBox(pickerRow);
    m_coverPicker->setObjectName(QStringLiteral("coverPicker"));
    m_coverPicker->setAccessibleName(tr("Cover Art"));
    // activated reports only choices by the user, so clearing and refilling the list in
    // refreshCoverPicker() leaves the stored selection alone. The "No Cover" entry carries no ID
    // and is passed on as nullopt.
    connect(m_coverPicker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_coverPicker->itemData(index).toString();
        m_state->setSelectedAudiobookCoverAssetID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    pickerLayout->addStretch();
    pickerLayout->addWidget(m_coverPicker);
    // Visible only when no eligible asset exists, together with a disabled picker;
    // refreshCoverPicker() switches both.
    m_coverHint = new QWidget(section.widget);
    auto* hintLayout = new QHBoxLayout(m_coverHint);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    auto* hintIcon = new QLabel(m_coverHint);
    hintIcon->setObjectName(QStringLiteral("coverHintIcon"));
    hintIcon->setPixmap(SymbolIcon::icon(QStringLiteral("photo"), AppTheme::Colors::textSecondary.resolve(this)).pixmap(14, 14));
    hintLayout->addWidget(hintIcon, 0, Qt::AlignTop);
    hintLayout->addWidget(
        captionLabel(tr("Add a cover or image asset to this manuscript workspace to include cover art."), m_coverHint), 1);
    auto* fields = new QFormLayout();
    fields->addRow(tr("Author Name"), m_audiobookAuthor);
    section.body->addLayout(fields);
    section.body->addWidget(pickerRow);
    section.body->addWidget(m_coverHint);
    return section.widget;
}

// Options and preview are wrapped in one container, so refresh() can hide or show the two sections
// with a single call.
QWidget* DocumentExportSheet::buildSubmissionSection()
{
    auto* both = new QWidget(this);
    auto* bothLayout = new QVBoxLayout(both);
    bothLayout->setContentsMargins(0, 0, 0, 0);
    bothLayout->setSpacing(18);
    Section options = makeSection(tr("Submission Options"),
                                  tr("These values are reused when you export a submission manuscript from the editor, "
                                     "so the title page and end matter stay consistent."),
                                  both);
    auto* fields = new QFormLayout();
    using S = SubmissionPreferences;
    // Each entry pairs a stored preference with its label, and the array order is the order of the
    // fields. The edit handlers outlive this local array but capture the preference pointer by
    // value, and it points at a static member, so it stays valid.
    const std::pair<const Preference<QString>*, QString> texts[] = {
        {&S::authorLastName, tr("Header Last Name")},   {&S::authorName, tr("Author Name")},
        {&S::streetAddress, tr("Street Address")},      {&S::cityStatePostal, tr("City, State ZIP")},
        {&S::emailAddress, tr("Email Address")},        {&S::phoneNumber, tr("Phone Number")},
    };
    for (const auto& [preference, label] : texts) {
        auto* field = new QLineEdit(m_state->storedText(*preference), options.widget);
        field->setObjectName(preference->key());
        field->setPlaceholderText(label);
        field->setAccessibleName(label);
        // Every edit goes to the state at once; there is no separate apply step, so cancelling the
        // sheet does not take back text already typed here.
        connect(field, &QLineEdit::textEdited, this,
                [this, preference](const QString& text) { m_state->setStoredText(*preference, text); });
        fields->addRow(label, field);
    }
    m_wordCountPicker = new QComboBox(options.widget);
    m_wordCountPicker->setObjectName(QStringLiteral("wordCountPicker"));
    m_wordCountPicker->addItem(tr("Approximate"), QStringLiteral("approximate"));
    m_wordCountPicker->addItem(tr("Exact"), QStringLiteral("exact"));
    // The mode is matched by position, here and in the handler below: index 0 is approximate and 1
    // is exact. Reordering or inserting items means changing both places.
    m_wordCountPicker->setCurrentIndex(m_state->wordCountMode() == ManuscriptSubmissionWordCountMode::exact ? 1 : 0);
    connect(m_wordCountPicker, &QComboBox::activated, this, [this](int index) {
        m_state->setWordCountMode(index == 1 ? ManuscriptSubmissionWordCountMode::exact
                                             : ManuscriptSubmissionWordCountMode::approximate);
    });
    fields->addRow(tr("Word Count"), m_wordCountPicker);
    auto* titlePage = new QCheckBox(tr("Include Title Page"), options.widget);
    titlePage->setObjectName(QStringLiteral("includeTitlePage"));
    // The stored flag is shown before the handler is connected, so opening the sheet does not
    // write it back. The same order holds for the next checkbox.
    titlePage->setChecked(m_state->storedFlag(S::includeTitlePage));
    connect(titlePage, &QCheckBox::toggled, this, [this](bool on) { m_state->setStoredFlag(S::includeTitlePage, on); });
    auto* theEnd = new QCheckBox(tr("Append THE END"), options.widget);
    theEnd->setObjectName(QStringLiteral("appendTheEnd"));
    theEnd->setChecked(m_state->storedFlag(S::appendTheEnd));
    connect(theEnd, &QCheckBox::toggled, this, [this](bool on) { m_state->setStoredFlag(S::appendTheEnd, on); });
    options.body->addLayout(fields);
    options.body->addWidget(titlePage);
    options.body->addWidget(theEnd);
    bothLayout->addWidget(options.widget);

    Section preview = makeSection(tr("Submission Preview"), {}, both);
    // Starts with empty content; the constructor's refreshPreview() call provides the first real
    // one.
    m_preview = new SubmissionPreviewView({}, preview.widget);
    preview.body->addWidget(m_preview);
    bothLayout->addWidget(preview.widget);
    return both;
}

QWidget* DocumentExportSheet::buildInfoSection()
{
    Section section = makeSection(tr("Document Info"), {}, this);
    // Title and counts are read once, when the sheet is built. Only the output format can change
    // while it is open, so its label alone is kept for refresh().
    section.body->addWidget(infoRow(tr("Title"), m_state->document().title, section.widget));
    section.body->addWidget(infoRow(tr("Words"), QString::number(m_state->wordCount()), section.widget));
    section.body->addWidget(infoRow(tr("Characters"), QString::number(m_state->characterCount()), section.widget));
    section.body->addWidget(infoRow(tr("Output Format"), m_state->outputFormatText(), section.widget, &m_outputFormatValue, true));
    m_outputFormatValue->setObjectName(QStringLiteral("outputFormatValue"));
    return section.widget;
}

// Rebuilds everything that depends on the format or the export state from the state object,
// without keeping anything of its own, so it may be called repeatedly and in any order with the
// other refresh methods.
void DocumentExportSheet::refresh()
{
    // The cast is valid because buildFormatSection() is where the map is filled, and it stores
    // nothing but FormatRow objects. Comparing each row with the state also clears the previously
    // selected one.
    for (auto& [format, row] : m_rows)
        static_cast<FormatRow*>(row)->setSelected(format == m_state->selectedFormat());
    const auto note = m_state->selectedFormatNote();
    m_noteRow->setVisible(note.has_value());
    if (note) {
        m_noteLabel->setText(*note);
        m_noteIcon->setPixmap(SymbolIcon::icon(m_state->selectedFormatNoteIcon(), AppTheme::Colors::textSecondary.resolve(this))
                                  .pixmap(14, 14));
    }
    m_epubSection->setVisible(m_state->showsEpubOptions());
    m_audiobookSection->setVisible(m_state->showsAudiobookOptions());
    m_submissionSection->setVisible(m_state->showsSubmissionOptions());
    m_outputFormatValue->setText(m_state->outputFormatText());
    const bool exporting = m_state->isExporting();
    m_exportButton->setText(exporting ? tr("Exporting…") : m_state->exportButtonTitle());
    // Disabled during an export so that a second click cannot open another save panel.
    m_exportButton->setEnabled(!exporting);
    m_spinner->setVisible(exporting);
}

void DocumentExportSheet::reloadAssets()
{
    // Without a model context there is nothing to query, and the state gets an empty list, so "No
    // Cover" is the sole choice.
    if (!m_context) {
        m_state->setWorkspaceAssets({});
        return;
    }
    auto assets = m_context->fetch<WorkspaceAsset>(
        {}, {store::SortDescriptor<WorkspaceAsset>{[](const WorkspaceAsset& a, const WorkspaceAsset& b) {
            // Sorts the most recently updated asset first. The comparator returns a negative
            // number when `a` belongs before `b`: with `a` updated at 10:00 and `b` at 09:00 it
            // gives -1, and equal times give 0.
            const QDateTime x = a.updatedAt();
            const QDateTime y = b.updatedAt();
            return x == y ? 0 : (x > y ? -1 : 1);
        }}});
    // A failed fetch is treated as an empty list, so the sheet stays usable for exports without a
    // cover. The list holds plain pointers and is fetched afresh after each save of the context.
    m_state->setWorkspaceAssets(assets ? *assets : std::vector<WorkspaceAsset*>{});
}

void DocumentExportSheet::refreshCoverPicker()
{
    // Refills the picker completely, since titles as well as membership may have changed. "No
    // Cover" comes first, so with two eligible assets they sit at indexes 1 and 2.
    const auto eligible = m_state->eligibleAudiobookCoverAssets();
    m_coverPicker->clear();
    m_coverPicker->addItem(tr("No Cover"), QString());
    for (WorkspaceAsset* asset : eligible)
        m_coverPicker->addItem(asset->title(), asset->id());
    WorkspaceAsset* selected = m_state->selectedAudiobookCoverAsset();
    // The selected asset is found by its ID and not by its old position, which may have shifted in
    // the new list. The lookup expects it to be among the eligible assets; findData() gives -1
    // otherwise, which leaves the picker without a current entry.
    m_coverPicker->setCurrentIndex(selected ? m_coverPicker->findData(selected->id()) : 0);
    m_coverPicker->setEnabled(!eligible.empty());
    m_coverHint->setVisible(eligible.empty());
}

void DocumentExportSheet::refreshPreview()
{
    if (!m_preview)
        return;
    m_preview->setContent({m_state->submissionExportOptions(), m_state->document().title, m_state->wordCount(),
                           m_state->document().content.string()});
}

void DocumentExportSheet::showSaveDialog()
{
    const DocumentExportFormat format = m_state->selectedFormat();
    const QString extension = exportformat::fileExtension(format);
    // Builds a filter in the form Qt file dialogs expect, the display name followed by the
    // pattern; extension "m4b" yields a filter ending in " (*.m4b)".
    const QString filter = exportformat::displayName(format) + QStringLiteral(" (*.") + extension + u')';
    const QString proposed = m_state->proposedFileName();
    // A supplied m_savePanel function replaces the dialog and answers synchronously. No answer or
    // an empty path counts as cancelling: the sheet stays open and nothing is exported. The
    // extension is passed through withExtension() here, as the function is not given it
    // separately.
    if (m_savePanel) {
        if (const auto chosen = m_savePanel(proposed, filter); chosen && !chosen->isEmpty())
            performExportToLocation(ExportSavePanel::withExtension(*chosen, {extension}));
        return;
    }
    // open() returns at once, so the export continues in the fileSelected handler. Cancelling
    // emits no such signal and leaves the sheet open with its settings. The panel is window-modal,
    // so the format used for the filter cannot be changed in the sheet while the user picks a
    // location.
    auto* dialog = new ExportSavePanel(this, QString(), ExportFolder::startPath(proposed), filter, {extension});
    // The panel is created anew for each attempt and deletes itself when closed, so panels do not
    // pile up under the sheet.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        ExportFolder::remember(path);
        if (!path.isEmpty())
            performExportToLocation(path);
    });
    dialog->open();
}

// Takes the final path and reads everything else from the state at this moment. Metadata and
// submission options are filled in for every format, while audiobook options are set for that
// format alone.
void DocumentExportSheet::performExportToLocation(const QString& destination)
{
    // Emitting the change leads to refresh(), which disables the export button and shows the
    // spinner while the request is put together.
    m_state->setExporting(true);
    DocumentExportRequest request;
    request.document = m_state->document();
    request.format = m_state->selectedFormat();
    request.destination = destination;
    request.metadata = m_state->epubMetadata();
    request.submissionOptions = m_state->submissionExportOptions();
    if (request.format == DocumentExportFormat::audiobook) {
        // Starts with title and author and no cover art, which is also what remains when no cover
        // is selected.
        AudiobookExportOptions options{request.document.title, m_state->author(), std::nullopt};
        if (WorkspaceAsset* cover = m_state->selectedAudiobookCoverAsset()) {
            const AudiobookCoverArtResult loaded = AudiobookCoverArtValidator::coverArtData(*cover, m_assets.rootDirectory());
            // A cover that cannot be loaded does not stop the export. The audiobook is made
            // without it, and the reason travels in the request as a warning.
            if (loaded.isSuccess())
                options.coverArtData = loaded.data;
            else
                request.coverWarning = loaded.failureMessage;
        }
        request.audiobookOptions = options;
    }
    // The job owns copies of everything; the sheet closes now and the job outlives it.
    DocumentExportJob::start(std::move(request), DocumentExportJob::sharedServices(m_library));
    // Comes last: the request has been moved into the job by now and must not be used again, and
    // the sheet's result tells the caller that an export was started, not that it succeeded.
    accept();
}

} // namespace mirefell
