/*
 * Builds the general settings page in one scrolling column and ties its controls to preferences in
 * a Settings store. build() creates the controls and gives the base class a binding for each
 * preference: one function reads the stored value, one gives the default and one writes the
 * author's choice. A write reaches the store, whose change signal runs reset(), so the page is
 * redrawn from stored values and not from what a control happens to hold. showDerived() then sets
 * what no binding covers: which rows are visible, the readouts and the footer texts. Changes of
 * appearance and palette take the same path through reset().
 */
#include "views/settings/GeneralSettingsView.h"

#include "views/export/DataExportView.h"

#include "models/editor/EditorMode.h"
#include "models/writing/SubmissionPreferences.h"
#include "platform/Settings.h"
#include "platform/preferences/AppearancePreferences.h"
#include "platform/preferences/EditorPreferences.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "theme/AIChatTextSize.h"
#include "theme/Appearance.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "views/editor/VersionHistoryView.h"
#include "views/settings/AcknowledgmentsView.h"
#include "views/settings/ReadAloudSettingsView.h"
#include "views/settings/SettingsScrollPage.h"
#include "views/components/SpokenValueSlider.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {

// The colour is resolved when drawn, so the captions follow a switch of appearance made here.
QLabel* secondary(const QString& text, QWidget* parent, bool caption = true)
{
    // With `caption` false the label gets a default QFont, which sets no attributes of its own, so
    // it takes the font of its surroundings. The slider readouts use this to match the titles
    // beside them.
    auto* label = new ThemeLabel(text, AppTheme::Colors::textSecondary,
                                 caption ? AppTheme::Typography::caption() : QFont(), parent);
    label->setWordWrap(true);
    return label;
}

// The figure at one end of a slider, in the small caption font.
QLabel* rangeEnd(const QString& text, QWidget* parent)
{
    return new ThemeLabel(text, AppTheme::Colors::textTertiary,
                          AppTheme::Typography::font(AppTheme::Typography::TextStyle::caption2, QFont::Normal), parent);
}

// A secondary caption that may set words in bold; its colour follows the appearance as the plain
// captions' does.
class SecondaryRichLabel : public QLabel {
public:
    // The format is set to rich text outright, so Qt does not guess it from the content: plain
    // text handed in here must be HTML-escaped first, as the editor note does.
    SecondaryRichLabel(const QString& richText, QWidget* parent) : QLabel(richText, parent)
    {
        setTextFormat(Qt::RichText);
        setWordWrap(true);
        setFont(AppTheme::Typography::caption());
        followTheme();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // The base class handles the event first. A new parent counts as well as a new palette or
        // style, because the colour is worked out from the parent's palette. Setting a palette in
        // followTheme() can send another PaletteChange back here; the comparison there ends the
        // round.
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::ParentChange)
            followTheme();
    }

private:
    void followTheme()
    {
        // Resolved against the surroundings: this label's own text colour is the one set here.
        const QColor ink = AppTheme::Colors::textSecondary.resolve(parentWidget() ? parentWidget()->palette()
                                                                                 : QApplication::palette());
        // Starts from a copy of the current palette so that only the text colour is replaced and
        // the other roles stay as they are.
        QPalette colours = palette();
        // Must stay ahead of setPalette(): without this early return, each palette change would
        // set the palette again and could call itself without end.
        if (colours.color(QPalette::WindowText) == ink)
            return;
        colours.setColor(QPalette::WindowText, ink);
        setPalette(colours);
    }
};

// A note led by the information symbol, both in the secondary colour.
struct InformationNote {
    // The whole line, symbol and text; this is what goes into a layout and what is hidden or
    // shown.
    QWidget* row;
    // The label inside `row`. The page keeps this pointer and reaches the row through
    // parentWidget(), so the label must remain a direct child of the row.
    QLabel* text;
};

// `richText` is taken as HTML. The caller has to add the returned row to a layout, as nothing here
// places it.
InformationNote informationNote(const QString& richText, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* text = new SecondaryRichLabel(richText, row);
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize()
    // would return -1.
    const double symbolSize = QFontInfo(text->font()).pixelSize();
    layout->addWidget(new SymbolView(QStringLiteral("info.circle"), symbolSize, AppTheme::Colors::textSecondary, row),
                      0, Qt::AlignVCenter);
    layout->addWidget(text, 1);
    return {row, text};
}

// A section: a title, its rows, and an optional footer below the frame.
struct Section {
    // The framed group, already added to the page when addSection() returns.
    QGroupBox* box;
    // The column inside the frame. A footer does not go here but straight onto the page, after the
    // section.
    QVBoxLayout* rows;
};

// The frame is appended to the page at once, so the order of calls in build() is the order on
// screen. A footer has to be added to the page before the next addSection() call, or it would land
// beneath the wrong section.
Section addSection(QVBoxLayout* page, const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* rows = new QVBoxLayout(box);
    rows->setSpacing(10);
    page->addWidget(box);
    return {box, rows};
}

// Stacks a title and readout over the slider. The slider and readout may be created with another
// parent: adding them to this block's layouts makes them its children, so hiding or deleting the
// block takes them along.
QWidget* labelledSlider(const QString& title, QSlider* slider, QLabel* readout, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(title, block));
    row->addStretch(1);
    row->addWidget(readout);
    column->addLayout(row);
    column->addWidget(slider);
    // The row's title names the slider for assistive technologies too.
    slider->setAccessibleName(title);
    return block;
}

// Cuts the fraction off instead of rounding: 7.9 reads "7 pt". Infinity and NaN read "0 pt", since
// neither can be converted to an integer.
QString wholePoints(double value)
{
    const double whole = std::trunc(value);
    return (std::isfinite(whole) ? QString::number(qint64(whole)) : QStringLiteral("0")) + QStringLiteral(" pt");
}

// A preference as a control reaches it.
template <class T>
SettingAccess<T> generalPreference(Settings& settings, const Preference<T>& preference)
{
    // The bindings outlive this call, so they hold addresses, not copies. Both the store and the
    // preference must live as long as the control; a temporary Preference passed here would leave
    // a dangling pointer.
    Settings* const store = &settings;
    const Preference<T>* const key = &preference;
    return {[store, key] { return key->value(*store); }, [key] { return key->defaultValue(); },
            [store, key](const T& value) { key->setValue(*store, value); }};
}

// A spacing in points on a slider of whole points; a value that is not a number shows `otherwise`.
SettingAccess<int> generalPoints(Settings& settings, const Preference<double>& preference, int otherwise)
{
    // The same lifetime rule as in generalPreference(): store and preference are held by address.
    Settings* const store = &settings;
    const Preference<double>* const key = &preference;
    // Rounds to the nearest whole point, so a stored 7.5 puts the slider at 8. The check for a
    // finite number comes first because converting NaN or infinity to int is undefined.
    const auto points = [otherwise](double value) { return std::isfinite(value) ? int(std::round(value)) : otherwise; };
    return {[store, key, points] { return points(key->value(*store)); },
            [key, points] { return points(key->defaultValue()); },
            [store, key](int value) { key->setValue(*store, double(value)); }};
}

// The mode this page shows: the stored one, and Continuous for an absent or unrecognised value.
// (The editors open an absent key as pages; the page does not say so until the author picks.)
EditorMode generalPageEditorMode(const Settings& settings)
{
    // Reads the raw string under the key and not the preference's typed value, so an absent key
    // does not pick up the preference's own default.
    return EditorModes::fromRaw(settings.string(EditorPreferences::editorMode.key())).value_or(EditorMode::continuous);
}

} // namespace

// Uses the application's standard store; the other constructor takes one from the caller, which
// must outlive the page because only a reference is kept.
GeneralSettingsView::GeneralSettingsView(QWidget* parent) : GeneralSettingsView(Settings::standard(), parent) {}

// The order matters: build() has to create the controls and bindings before reset() can fill them,
// and the signals are connected last so that no change is handled by a half-built page. The
// store's signal is not filtered by key, so a change made elsewhere in the program refreshes this
// page too.
GeneralSettingsView::GeneralSettingsView(Settings& settings, QWidget* parent)
    : SettingsPage(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("GeneralSettingsView"));
    setMinimumSize(460, 200);
    build();
    reset();
    connect(&m_settings, &Settings::valueChanged, this, [this] { reset(); });
    connect(&Appearance::shared(), &Appearance::appearanceChanged, this, [this] { reset(); });
}

// Whole seconds lose their decimals and others keep one: 2.0 gives "2s" and 2.5 gives "2.5s". A
// value that is not finite gives a dash. Both the slider and the page's texts use this, so they
// agree.
QString GeneralSettingsView::formattedInterval(double s)
{
    if (!std::isfinite(s))
        return QStringLiteral("–");
    // The limit keeps the value inside the range of qint64, which ends near 9.22e18; a larger
    // whole number goes on to the decimal form below.
    if (s == std::trunc(s) && std::abs(s) < 9.0e18)
        return QString::number(qint64(s)) + QStringLiteral("s");
    return QString::asprintf("%.1fs", s);
}

// An explicit dark or light choice decides by itself. The system setting, or a stored text that is
// not recognised, matches neither comparison and falls through to the palette the page is drawn
// with.
bool GeneralSettingsView::isDarkModeActive() const
{
    const auto mode = fromRaw<AppearanceMode>(AppearancePreferences::appearanceMode.value(m_settings));
    if (mode == AppearanceMode::dark)
        return true;
    if (mode == AppearanceMode::light)
        return false;
    return isDarkPalette(palette());
}

// Creates and binds the controls but leaves the derived parts blank: the readouts and the saving
// footer start with empty text, and the conditional rows are not yet hidden. showDerived()
// completes them, so a new control that depends on a preference needs a line there as well.
void GeneralSettingsView::build()
{
    const SettingsScrollPage built = buildSettingsScrollPage(this);
    QWidget* content = built.content;
    QVBoxLayout* page = built.page;

    // Appearance
    auto appearance = addSection(page, tr("Appearance"), content);
    auto* appearanceRow = new QHBoxLayout;
    appearanceRow->addWidget(new QLabel(tr("Appearance"), content));
    m_appearance = new QButtonGroup(this);
    for (AppearanceMode mode : allAppearanceModes) {
        auto* b = new QRadioButton(displayName(mode), content);
        b->setIcon(SymbolIcon::icon(iconName(mode)));
        // The button's id is the mode's integer value, and the binding below casts it straight
        // back to the enum. The ids must therefore keep matching the enum's values.
        m_appearance->addButton(b, int(mode));
        appearanceRow->addWidget(b);
    }
    appearanceRow->addStretch(1);
    appearance.rows->addLayout(appearanceRow);
    // The store holds the mode as text while the button group works with ids. An unrecognised text
    // becomes the system mode, so some button is still selected.
    const auto appearanceMode = [](const QString& raw) { return int(fromRaw<AppearanceMode>(raw).value_or(AppearanceMode::system)); };
    bindChoice(m_appearance,
               {[this, appearanceMode] { return appearanceMode(AppearancePreferences::appearanceMode.value(m_settings)); },
                [appearanceMode] { return appearanceMode(AppearancePreferences::appearanceMode.defaultValue()); },
                [this](int id) { AppearancePreferences::appearanceMode.setValue(m_settings, toRaw(AppearanceMode(id))); }});
    auto* chatForm = new QFormLayout;
    m_chatSize = new QComboBox(content);
    for (AIChatTextSize size : allAIChatTextSizes)
        m_chatSize->addItem(displayName(size), toRaw(size));
    chatForm->addRow(tr("AI Chat Text Size"), m_chatSize);
    appearance.rows->addLayout(chatForm);
    // Maps the stored text to a size and back again, so an unknown text turns into the raw value
    // of the standard size and matches an item of the menu.
    const auto chatSize = [](const QString& raw) {
        return QVariant(toRaw(fromRaw<AIChatTextSize>(raw).value_or(AIChatTextSize::standard)));
    };
    bindChoice(m_chatSize,
               {[this, chatSize] { return chatSize(AppearancePreferences::aiChatTextSize.value(m_settings)); },
                [chatSize] { return chatSize(AppearancePreferences::aiChatTextSize.defaultValue()); },
                [this](const QVariant& size) { AppearancePreferences::aiChatTextSize.setValue(m_settings, size.toString()); }});
    // A widget of its own, not just a layout, so that showDerived() can hide the title, caption
    // and checkbox together when the page is not dark.
    m_darkEditorRow = new QWidget(content);
    auto* darkRow = new QHBoxLayout(m_darkEditorRow);
    darkRow->setContentsMargins(0, 0, 0, 0);
    auto* darkText = new QVBoxLayout;
    darkText->setSpacing(2);
    darkText->addWidget(new QLabel(tr("Dark Editor Page"), m_darkEditorRow));
    darkText->addWidget(secondary(tr("When off, the writing page stays light like paper"), m_darkEditorRow));
    darkRow->addLayout(darkText, 1);
    m_darkEditor = new QCheckBox(m_darkEditorRow);
    // The checkbox carries no text, since its title is a separate label; without this name a
    // screen reader would have nothing to announce for it.
    m_darkEditor->setAccessibleName(tr("Dark Editor Page"));
    darkRow->addWidget(m_darkEditor);
    appearance.rows->addWidget(m_darkEditorRow);
    bindToggle(m_darkEditor, generalPreference(m_settings, EditorPreferences::editorDarkMode));
    page->addWidget(secondary(tr("AI chat text size changes chat readability without changing manuscript font size."), content));

    // Author
    auto author = addSection(page, tr("Author"), content);
    auto* authorForm = new QFormLayout;
    m_lastName = new QLineEdit(content);
    m_lastName->setPlaceholderText(tr("Last Name"));
    authorForm->addRow(tr("Last Name"), m_lastName);
    author.rows->addLayout(authorForm);
    bindText(m_lastName, generalPreference(m_settings, SubmissionPreferences::authorLastName));
    page->addWidget(secondary(tr("Used in manuscript headers (e.g. Smith / My Novel / 1)"), content));

    // Editor
    auto editor = addSection(page, tr("Editor"), content);
    editor.rows->addWidget(new QLabel(tr("Editor Mode"), content));
    m_editorMode = new QButtonGroup(this);
    for (EditorMode mode : EditorModes::allCases) {
        auto* b = new QRadioButton(EditorModes::displayName(mode), content);
        b->setIcon(SymbolIcon::icon(EditorModes::iconName(mode)));
        m_editorMode->addButton(b, int(mode));
        auto* option = new QVBoxLayout;
        option->setSpacing(2);
        option->addWidget(b);
        auto* description = secondary(EditorModes::description(mode), content);
        description->setContentsMargins(24, 0, 0, 0);
        option->addWidget(description);
        editor.rows->addLayout(option);
    }
    // This page shows an absent or unrecognised mode as Continuous, although the editors open
    // an absent key as pages: it writes the key only when the author picks a mode.
    bindChoice(m_editorMode,
               {[this] { return int(generalPageEditorMode(m_settings)); },
                [] { return int(EditorMode::continuous); },
                [this](int id) { EditorModes::store(m_settings, EditorMode(id)); }});
    m_autoIndent = new QCheckBox(tr("Auto-Indentation"), content);
    editor.rows->addWidget(m_autoIndent);
    bindToggle(m_autoIndent, generalPreference(m_settings, EditorPreferences::autoIndentEnabled));
    m_paragraphSpacing = new QSlider(Qt::Horizontal, content);
    // QSlider holds its position within this range, so a stored 30 puts the handle at 18.
    m_paragraphSpacing->setRange(0, 18);
    m_paragraphSpacingValue = secondary(QString(), content, false);
    editor.rows->addWidget(labelledSlider(tr("Paragraph Spacing"), m_paragraphSpacing, m_paragraphSpacingValue, content));
    m_headingSpacing = new QSlider(Qt::Horizontal, content);
    m_headingSpacing->setRange(0, 24);
    m_headingSpacingValue = secondary(QString(), content, false);
    editor.rows->addWidget(labelledSlider(tr("Heading Spacing"), m_headingSpacing, m_headingSpacingValue, content));
    // Writing during the drag lets the readout keep up, because showDerived() takes its figure
    // from the store and not from the slider.
    bindSlider(m_paragraphSpacing, generalPoints(m_settings, EditorPreferences::paragraphSpacingAfter, 0),
               SliderWrites::whileMoving);
    // The last argument only stands in for a stored value that is not a number: 8 points here, 0
    // for paragraphs. It is not the preference's default.
    bindSlider(m_headingSpacing, generalPoints(m_settings, EditorPreferences::chapterHeadingSpacingAfter, 8),
               SliderWrites::whileMoving);
    // The text is plain, but the note reads HTML, so it is escaped: an ampersand or angle bracket
    // in a translation would otherwise be taken as markup.
    const InformationNote editorNote =
        informationNote(tr("Paginated mode displays your document as printed pages").toHtmlEscaped(), content);
    m_editorFooter = editorNote.text;
    page->addWidget(editorNote.row);

    // Saving
    auto saving = addSection(page, tr("Saving"), content);
    m_autoSave = new QCheckBox(tr("Auto-Save"), content);
    saving.rows->addWidget(m_autoSave);
    bindToggle(m_autoSave, generalPreference(m_settings, EditorPreferences::autoSaveEnabled));
    // Holds the title, slider and explanation of the interval in one widget, so that switching
    // auto-save off hides them in one step.
    m_intervalBlock = new QWidget(content);
    auto* intervalColumn = new QVBoxLayout(m_intervalBlock);
    intervalColumn->setContentsMargins(0, 0, 0, 0);
    intervalColumn->setSpacing(8);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(new QLabel(tr("Save interval"), m_intervalBlock));
    intervalRow->addStretch(1);
    m_intervalValue = secondary(QString(), m_intervalBlock, false);
    intervalRow->addWidget(m_intervalValue);
    intervalColumn->addLayout(intervalRow);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(rangeEnd(QStringLiteral("0.5s"), m_intervalBlock));
    auto* interval = new SpokenValueSlider(Qt::Horizontal, m_intervalBlock);
    // The slider counts in integers, so one step stands for half a second: 1 to 60 means 0.5 to 30
    // seconds, and position 5 is 2.5 seconds. Starting at 1 keeps the author from choosing a delay
    // of zero. The scale below, the two end labels and the binding's factor of 2 all depend on
    // this unit and must change together.
    interval->setRange(1, 60); // half seconds
    interval->setScale(0.5);
    interval->setValueText(&GeneralSettingsView::formattedInterval);
    m_interval = interval;
    m_interval->setAccessibleName(tr("Auto-Save Interval"));
    m_interval->setAccessibleDescription(tr("Adjusts how long the app waits after typing before saving."));
    sliderRow->addWidget(m_interval, 1);
    sliderRow->addWidget(rangeEnd(QStringLiteral("30s"), m_intervalBlock));
    intervalColumn->addLayout(sliderRow);
    intervalColumn->addWidget(secondary(
        tr("Save delay automatically increases for very large documents to prevent interruptions while typing."),
        m_intervalBlock));
    saving.rows->addWidget(m_intervalBlock);
    // Seconds to slider steps: 2.5 becomes 5, and 0.7 becomes 1.4 and rounds to 1. A value that is
    // not finite becomes step 4, which is 2 seconds.
    const auto halves = [](double seconds) { return std::isfinite(seconds) ? int(std::round(seconds * 2)) : 4; };
    bindSlider(m_interval,
               {[this, halves] { return halves(EditorPreferences::autoSaveInterval.value(m_settings)); },
                [halves] { return halves(EditorPreferences::autoSaveInterval.defaultValue()); },
                [this](int value) { EditorPreferences::autoSaveInterval.setValue(m_settings, value / 2.0); }},
               SliderWrites::whileMoving);
    // Unlike the editor note, this text contains markup on purpose and is not escaped, so a
    // translation has to keep its tags balanced.
    const InformationNote saveNote =
        informationNote(tr("Use <b>Ctrl+S</b> to save manually, or <b>Ctrl+Shift+S</b> to Save As."), content);
    m_manualSaveHint = saveNote.text;
    saving.rows->addWidget(saveNote.row);
    // Left empty here because the sentence quotes the current interval; showDerived() writes it.
    m_savingFooter = secondary(QString(), content);
    page->addWidget(m_savingFooter);

    // Version History
    auto history = addSection(page, tr("Version History"), content);
    auto* historyForm = new QFormLayout;
    m_retention = new QComboBox(content);
    for (int choice : RevisionSnapshotStore::retentionChoices)
        m_retention->addItem(QString::number(choice), choice);
    historyForm->addRow(tr("Versions per Manuscript"), m_retention);
    history.rows->addLayout(historyForm);
    // A count not offered shows no item.
    bindChoice(m_retention,
               {[this] { return QVariant(int(EditorPreferences::revisionHistoryMaximumCount.value(m_settings))); },
                [] { return QVariant(int(EditorPreferences::revisionHistoryMaximumCount.defaultValue())); },
                [this](const QVariant& count) {
                    EditorPreferences::revisionHistoryMaximumCount.setValue(m_settings, count.toInt());
                }});
    // The storage limit is formatted from the constant, so the sentence follows if the limit
    // changes. The traditional format counts in steps of 1024 but writes units such as MB, and the
    // 0 asks for no decimals.
    page->addWidget(secondary(
        tr("Versions are stored on this device. The next saved version applies the selected limit and the ")
            + QLocale().formattedDataSize(VersionHistoryView::storageLimitBytes, 0, QLocale::DataSizeTraditionalFormat)
            + tr(" storage cap for that manuscript."),
        content));

    // Read Aloud: the voice and speed of reading aloud and of narrated exports.
    m_readAloud = new ReadAloudSettingsView(m_settings, content);
    // A nested page with controls of its own, given the same store as this one, so both work on
    // one set of preferences.
    page->addWidget(m_readAloud);

    // About
    auto about = addSection(page, tr("About"), content);
    auto* aboutRow = new QHBoxLayout;
    aboutRow->addWidget(new QLabel(QStringLiteral("Mirefell ") + QCoreApplication::applicationVersion(), content));
    aboutRow->addStretch(1);
    auto* acknowledgments = new QPushButton(SymbolIcon::icon(u"heart.fill"), tr("Acknowledgments"), content);
    connect(acknowledgments, &QPushButton::clicked, this, [this] {
        // open() returns at once, so the dialog has to live on the heap. Closing it deletes it
        // through the attribute below, and if the page goes first, its parent link deletes it,
        // which is why no pointer is kept.
        auto* sheet = new AcknowledgmentsView(this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    aboutRow->addWidget(acknowledgments);
    about.rows->addLayout(aboutRow);

    auto portability = addSection(page, tr("Data Portability"), content);
    auto* exportData = new QPushButton(SymbolIcon::icon(u"square.and.arrow.up"), tr("Export Data…"), content);
    connect(exportData, &QPushButton::clicked, this, [this] {
        // The same ownership as the acknowledgments sheet: freed when closed, or with this page.
        auto* sheet = new DataExportView(this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    portability.rows->addWidget(exportData, 0, Qt::AlignLeft);
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    page->addStretch(1);
}

// The controls show their keys (SettingsPage::reset); what follows from the keys is shown here.
void GeneralSettingsView::showDerived()
{
    // Runs on each refresh, so the row appears or goes as soon as the appearance changes, whether
    // the choice was made here or the desktop's palette switched.
    m_darkEditorRow->setVisible(isDarkModeActive());
    // The footer's and the hint's rows are their labels' parents.
    m_editorFooter->parentWidget()->setVisible(generalPageEditorMode(m_settings) == EditorMode::paginated);
    // The readouts show the stored figure even where the slider cannot: with 30 stored, this says
    // "30 pt" while the handle rests at 18.
    m_paragraphSpacingValue->setText(wholePoints(EditorPreferences::paragraphSpacingAfter.value(m_settings)));
    m_headingSpacingValue->setText(wholePoints(EditorPreferences::chapterHeadingSpacingAfter.value(m_settings)));

    const bool autoSave = EditorPreferences::autoSaveEnabled.value(m_settings);
    const double interval = EditorPreferences::autoSaveInterval.value(m_settings);
    // The interval block and the manual-save hint take turns: with auto-save on, the block and
    // footer show, and with it off, only the hint does.
    m_intervalBlock->setVisible(autoSave);
    m_manualSaveHint->parentWidget()->setVisible(!autoSave);
    m_intervalValue->setText(formattedInterval(interval));
    m_savingFooter->setVisible(autoSave);
    m_savingFooter->setText(tr("Documents are saved automatically after you stop typing. The adaptive delay scales from ")
                            + formattedInterval(interval)
                            + tr(" up to 5 seconds for documents over 150,000 characters."));
}

void GeneralSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The palette decides whether the page counts as dark when the mode follows the system, so a
    // new palette calls for a refresh. The check on m_appearance holds that back while build() has
    // not yet begun to make the controls reset() works on.
    if (event->type() == QEvent::PaletteChange && m_appearance)
        reset();
}

} // namespace mirefell
