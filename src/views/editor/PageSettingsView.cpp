/*
 * Builds the page setup dialog around a working form object, m_form. Handlers write a user's
 * change into m_form and then call refresh(), which sets the controls, the summary, the number
 * sample and the page preview again from the form, so widgets never update one another directly.
 * While refresh() runs, m_refreshing is set and the picker and checkbox handlers return at once.
 * Apply first commits a margin still being typed, then asks the form to build a new configuration
 * on the current one; the dialog closes if that succeeds and otherwise stays open with the error
 * shown.
 */
#include "views/editor/PageSettingsView.h"
#include "views/components/WheelFocusGuard.h"

#include "theme/AppTheme.h"
#include "theme/ControlStyle.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/SegmentButton.h"
#include "views/editor/MarginPresetButton.h"
#include "views/components/PlainTextButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace mirefell {

namespace {

// The page drawn at a tenth of its size with its text area outlined.
class PagePreview : public QWidget {
public:
    // Room around the page for its shadow.
    static constexpr int shadowRoom = 3;

    // The form is held by reference, so the preview sees each edit without being handed values.
    // The form has to outlive every later fit() and paint; the dialog passes its own member.
    explicit PagePreview(const PageSettingsForm& form, QWidget* parent) : QWidget(parent), m_form(form) { fit(); }

    // As large as the page at a tenth of its size (and its shadow): it changes with the size and
    // the orientation.
    void fit()
    {
        const QSizeF size = m_form.effectivePreviewSize(0.1);
        // Fractions round up so the page is never clipped, and the shadow room is added on both
        // sides. A scaled page of 61.2 by 79.2 gives a widget of 62 + 6 by 80 + 6, that is 68 by
        // 86.
        setFixedSize(int(std::ceil(size.width())) + 2 * shadowRoom, int(std::ceil(size.height())) + 2 * shadowRoom);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF size = m_form.effectivePreviewSize(0.1);
        // Centring shares out what the rounding in fit() added: with a widget 68 wide and a page
        // 61.2 wide, the page starts at 3.4.
        const QRectF page(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setPen(Qt::NoPen);
        // The page's shadow: black at 20 %, blurred 2 points, 1 point down; the blur spreads the
        // strength over rings that grow outwards.
        const QRectF shadow = page.translated(0, 1);
        constexpr int blurSteps = 4;
        // Drawn from the widest ring (spread 2) to the narrowest (0.5). Each has alpha 12 of 255,
        // and they overlap, so the shadow is strongest near the page and fades outwards. The
        // lowest edge lies 1 + 2 = 3 below the page, which is what shadowRoom allows for; a larger
        // blur or offset needs more room there.
        for (int i = blurSteps; i >= 1; --i) {
            const double spread = 2.0 * i / blurSteps;
            p.setBrush(QColor(0, 0, 0, int(51.0 / blurSteps)));
            p.drawRoundedRect(shadow.adjusted(-spread, -spread, spread, spread), 2 + spread, 2 + spread);
        }
        p.setBrush(Qt::white);
        p.drawRoundedRect(page, 2, 2);
        const PageMargins m = m_form.effectiveMargins();
        // Margins are in points and the page is already scaled, hence the factor 0.1. Margins
        // wider than the page stop at zero: 61.2 less a scaled 70 gives a width of 0, not a
        // negative rectangle.
        const QSizeF text(std::max(0.0, size.width() - (m.left + m.right) * 0.1),
                          std::max(0.0, size.height() - (m.top + m.bottom) * 0.1));
        QColor blue(0, 122, 255);
        blue.setAlphaF(0.5);
        p.setPen(QPen(blue, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(page.center() - QPointF(text.width() / 2, text.height() / 2), text), 1, 1);
    }

private:
    const PageSettingsForm& m_form;
};

// The page-number sample: caption size on the text background, corners rounded 4 points.
class NumberSample : public QLabel {
public:
    explicit NumberSample(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("pageNumberSample"));
        setFont(AppTheme::Typography::caption());
        setContentsMargins(8, 4, 8, 4);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // This painter lives in its own block so that it has ended before QLabel paints; Qt
            // does not allow two active painters on one widget. The background goes first so that
            // the text lands on top of it.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Base));
            p.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        QLabel::paintEvent(event);
    }
};

// "Start at": the number alone in a box 30 points wide, and the two arrows that step it.
class NumberStepper : public QWidget {
public:
    // Both limits are allowed values, and minimum must not exceed maximum, since std::clamp
    // requires that. The closing setValue() needs m_label, so it has to stay after the label is
    // created.
    NumberStepper(int minimum, int maximum, QWidget* parent) : QWidget(parent), m_minimum(minimum), m_maximum(maximum)
    {
        setObjectName(QStringLiteral("startingNumberStepper"));
        setFocusPolicy(Qt::TabFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("startingNumberLabel"));
        m_label->setFixedWidth(30);
        row->addWidget(m_label);
        auto* arrows = new QVBoxLayout;
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        for (const bool up : {true, false}) {
            auto* button = new QToolButton(this);
            button->setObjectName(up ? QStringLiteral("stepUp") : QStringLiteral("stepDown"));
            button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            button->setAccessibleName(up ? PageSettingsView::tr("Increment") : PageSettingsView::tr("Decrement"));
            button->setFixedSize(18, 11);
            // The stepper itself takes the focus and the arrows do not, so Tab stops here once and
            // the Up and Down keys reach keyPressEvent().
            button->setFocusPolicy(Qt::NoFocus);
            // Holding an arrow down emits clicked repeatedly, and each repeat goes through step()
            // like a single press.
            button->setAutoRepeat(true);
            arrows->addWidget(button);
            connect(button, &QToolButton::clicked, this, [this, up] { step(up ? 1 : -1); });
        }
        row->addLayout(arrows);
        row->addStretch(1);
        setValue(minimum);
    }

    int value() const { return m_value; }
    // Clamps and shows the number without calling onChange, so refresh() can load the form's value
    // without it coming back as an edit.
    void setValue(int value)
    {
        m_value = std::clamp(value, m_minimum, m_maximum);
        m_label->setText(QString::number(m_value));
    }
    // Called with the new number after a step by arrow or key that changed it. It may stay empty;
    // step() checks before calling.
    std::function<void(int)> onChange;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            step(event->key() == Qt::Key_Up ? 1 : -1);
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void step(int by)
    {
        // The old value is compared after clamping, so a step against a limit reports nothing: at
        // a maximum of 999, one more step up leaves 999 and onChange is not called.
        const int before = m_value;
        setValue(m_value + by);
        if (m_value != before && onChange)
            onChange(m_value);
    }

    QLabel* m_label;
    int m_minimum;
    int m_maximum;
    int m_value = 0;
};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("PageSettingsDivider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(1);
    return line;
}

// A caption above its control, 4 points apart.
QVBoxLayout* labelledColumn(const QString& caption, QWidget* control, QWidget* parent);

// A group of the form: the control background, corners rounded 8 points.
class FormPanel : public QFrame {
public:
    explicit FormPanel(QWidget* parent) : QFrame(parent) { setObjectName(QStringLiteral("PageSettingsPanel")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is resolved against this widget at each paint instead of being stored when
        // the panel is built.
        p.setBrush(ControlStyle::fieldBackground().resolve(this));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QFont subheadline(QFont::Weight weight = QFont::Normal)
{
    return AppTheme::Typography::font(AppTheme::Typography::TextStyle::subheadline, weight);
}

// The small secondary text above or beside a control.
ThemeLabel* captionLabel(const QString& text, QWidget* parent)
{
    return new ThemeLabel(text, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), parent);
}

// Returns the frame for the caller to place and hands back its layout through body, overwriting
// the previous pointer. The constructor reuses one body variable, so after each call what it adds
// goes into the newest panel; moving a block of controls above its panel() call would put them in
// the panel before. An empty title adds no heading.
QFrame* panel(QWidget* parent, const QString& title, QVBoxLayout*& body)
{
    auto* frame = new FormPanel(parent);
    body = new QVBoxLayout(frame);
    body->setSpacing(12);
    if (!title.isEmpty())
        body->addWidget(new ThemeLabel(title, AppTheme::Colors::textSecondary, subheadline(), frame));
    return frame;
}

// The returned layout has no parent yet. The caller must add it to another layout, which then
// takes ownership of it.
QVBoxLayout* labelledColumn(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(captionLabel(caption, parent), 0, Qt::AlignLeft);
    column->addWidget(control, 0, Qt::AlignLeft);
    return column;
}

// Points to inches with two decimals in the user's number format: 90 points become 1.25, or 1,25
// where the comma is the decimal sign. The margin fields parse with the same default QLocale, so
// the two have to change together.
QString inches(double points)
{
    return QLocale().toString(points / 72.0, 'f', 2);
}

} // namespace

// The configuration is copied twice: m_configuration stays as it was opened, as the base for Apply
// when no binding answers, while m_form takes the edits. The body creates the controls and
// connects them, and only its last line loads the values.
PageSettingsView::PageSettingsView(const PageConfiguration& configuration, QWidget* parent)
    : QDialog(parent), m_configuration(configuration), m_form(PageSettingsForm::from(configuration))
{
    setObjectName(QStringLiteral("PageSettingsView"));
    setWindowTitle(tr("Page Setup"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(580, 600);
    resize(620, 680);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* title = new QLabel(tr("Page Setup"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setContentsMargins(16, 12, 16, 12);
    outer->addWidget(title);
    outer->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The wheel scrolls the form; a picker takes it only once clicked or tabbed into.
    WheelFocusGuard::install(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Summary.
    QVBoxLayout* body = nullptr;
    column->addWidget(panel(content, QString(), body));
    auto* summaryRow = new QHBoxLayout;
    auto* icon = new QLabel(content);
    icon->setObjectName(QStringLiteral("summarySymbol"));
    SymbolIcon::showOnLabel(icon, u"doc.text", 18, AppTheme::Colors::accent);
    summaryRow->addWidget(icon, 0, Qt::AlignTop);
    auto* summaryColumn = new QVBoxLayout;
    summaryColumn->setSpacing(6);
    auto* current = new QLabel(tr("Current layout"), content);
    current->setFont(subheadline(QFont::DemiBold));
    auto* summary = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), content);
    summary->setWordWrap(true);
    m_summary = summary;
    summaryColumn->addWidget(current);
    summaryColumn->addWidget(m_summary);
    summaryRow->addLayout(summaryColumn, 1);
    body->addLayout(summaryRow);
    // Plain buttons in the accent colour, as links read.
    auto* manuscript = new PlainTextButton(tr("Use Submission Layout Defaults"), AppTheme::Typography::captionSemibold(),
                                           AppTheme::Colors::accent, content);
    manuscript->setObjectName(QStringLiteral("submissionDefaultsButton"));
    body->addWidget(manuscript, 0, Qt::AlignLeft);
    connect(manuscript, &QPushButton::clicked, this, [this] {
        m_form.applyManuscriptDefaults();
        refresh();
    });

    // Page.
    column->addWidget(panel(content, tr("Page"), body));
    auto* pageRow = new QGridLayout;
    pageRow->setHorizontalSpacing(16);
    pageRow->setVerticalSpacing(4);
    pageRow->addWidget(captionLabel(tr("Size"), content), 0, 0);
    pageRow->addWidget(captionLabel(tr("Orientation"), content), 0, 1);
    m_size = new QComboBox(content);
    m_size->setAccessibleName(tr("Page Size"));
    // At least 240 points wide, and as wide as the row leaves beside the orientation.
    m_size->setMinimumWidth(240);
    m_size->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each item carries its enum value as data. The handler and refresh() work with that value and
    // not with the row, so the items can be reordered freely.
    for (PageSize size : {PageSize::letter, PageSize::a4, PageSize::legal})
        m_size->addItem(shortName(size) + QStringLiteral(" — ") + dimensionsDescription(size), int(size));
    pageRow->addWidget(m_size, 1, 0);
    // A segmented choice of two, 180 points wide.
    auto* orientationPicker = new QWidget(content);
    orientationPicker->setObjectName(QStringLiteral("orientationPicker"));
    orientationPicker->setAccessibleName(tr("Orientation"));
    orientationPicker->setFixedWidth(180);
    auto* orientationBox = new QHBoxLayout(orientationPicker);
    orientationBox->setContentsMargins(0, 0, 0, 0);
    orientationBox->setSpacing(4);
    // Button groups are exclusive by default, so refresh() only checks the chosen button and the
    // group unchecks the other.
    auto* orientationGroup = new QButtonGroup(this);
    for (PageOrientation o : {PageOrientation::portrait, PageOrientation::landscape}) {
        auto* button = new SegmentButton(orientationPicker);
        button->setText(toRaw(o));
        button->setSymbol(iconName(o));
        button->setAccessibleName(toRaw(o));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        orientationGroup->addButton(button);
        orientationBox->addWidget(button);
        // The enum value is the index, so the orientations must keep the values 0 and 1 to fit the
        // array of two. The presets below depend on 0 to 3 in the same way.
        m_orientation[size_t(o)] = button;
        // clicked comes from a user's press and not from setChecked(), so this handler needs no
        // m_refreshing test, unlike those of the pickers.
        connect(button, &QToolButton::clicked, this, [this, o] {
            m_form.orientation = o;
            refresh();
        });
    }
    pageRow->addWidget(orientationPicker, 1, 1);
    pageRow->setColumnStretch(0, 1);
    body->addLayout(pageRow);
    // The preview, centred, 8 points below the row above it (the shadow's room included).
    auto* previewBox = new QHBoxLayout;
    // The preview widget already has 3 points of shadow room above the page, so a margin of 8 - 3
    // = 5 puts the page itself 8 points down.
    previewBox->setContentsMargins(0, 8 - PagePreview::shadowRoom, 0, 0);
    previewBox->addStretch(1);
    m_preview = new PagePreview(m_form, content);
    m_preview->setObjectName(QStringLiteral("pagePreview"));
    previewBox->addWidget(m_preview);
    previewBox->addStretch(1);
    body->addLayout(previewBox);
    // Connected after the items are added, because the first addItem() moves the current index
    // from -1 to 0. Connected earlier, that would write the first size into the form and run
    // refresh() before the later controls exist. A negative index means that nothing is selected
    // and has no value to read.
    connect(m_size, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing || index < 0)
            return;
        m_form.pageSize = PageSize(m_size->itemData(index).toInt());
        refresh();
    });

    // Margins.
    column->addWidget(panel(content, tr("Margins"), body));
    auto* presetRow = new QHBoxLayout;
    presetRow->setSpacing(12);
    auto* presetGroup = new QButtonGroup(this);
    for (MarginPreset preset : {MarginPreset::normal, MarginPreset::narrow, MarginPreset::wide, MarginPreset::custom}) {
        auto* button = new MarginPresetButton(toRaw(preset), description(preset), content);
        presetGroup->addButton(button);
        presetRow->addWidget(button, 1);
        m_presets[size_t(preset)] = button;
        // Choosing Custom also brings up the margin fields, because refresh() shows or hides their
        // editor according to the form's preset.
        connect(button, &QAbstractButton::clicked, this, [this, preset] {
            m_form.choosePreset(preset);
            refresh();
        });
    }
    body->addLayout(presetRow);
    // Under Custom: Top and Bottom, then Left and Right, rows 12 apart and fields 16 apart, 8
    // points below the presets.
    m_customEditor = new QWidget(content);
    m_customEditor->setObjectName(QStringLiteral("customMarginsEditor"));
    auto* fieldRows = new QVBoxLayout(m_customEditor);
    fieldRows->setContentsMargins(0, 8, 0, 0);
    fieldRows->setSpacing(12);
    QHBoxLayout* fieldRow[2] = {new QHBoxLayout, new QHBoxLayout};
    for (QHBoxLayout* r : fieldRow) {
        r->setSpacing(16);
        fieldRows->addLayout(r);
    }
    const QString names[4] = {tr("Top"), tr("Bottom"), tr("Left"), tr("Right")};
    // The sides run top, bottom, left, right. The same order is used by the names, the handler's
    // pointer table, refresh() and marginField(), so a change in one has to be made in all.
    for (int side = 0; side < 4; ++side) {
        auto* label = captionLabel(names[side], m_customEditor);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedWidth(50);
        auto* field = new QLineEdit(m_customEditor);
        field->setFixedWidth(60);
        field->setAccessibleName(names[side]);
        m_marginFields[size_t(side)] = field;
        auto* one = new QHBoxLayout;
        one->setSpacing(8);
        one->addWidget(label);
        one->addWidget(field);
        one->addWidget(captionLabel(tr("in"), m_customEditor));
        // Integer division picks the row: sides 0 and 1 go to the first, 2 and 3 to the second.
        fieldRow[side / 2]->addLayout(one);
        // Runs on Return or when the field loses focus, and also when applyChanges() emits the
        // signal itself. Inches are stored as points, so 1.25 becomes 90. Text that is not a
        // number leaves the stored margin alone, and refresh() puts the old number back if the
        // field no longer has focus. No range is checked here; a bad margin comes to light when
        // the form is applied.
        connect(field, &QLineEdit::editingFinished, this, [this, side, field] {
            bool ok = false;
            const double value = QLocale().toDouble(field->text(), &ok);
            if (ok) {
                double* sides[4] = {&m_form.customMargins.top, &m_form.customMargins.bottom, &m_form.customMargins.left,
                                    &m_form.customMargins.right};
                *sides[side] = value * 72;
            }
            refresh();
        });
    }
    body->addWidget(m_customEditor, 0, Qt::AlignHCenter);

    // Page numbers.
    column->addWidget(panel(content, QString(), body));
    auto* numbersRow = new QHBoxLayout;
    auto* numbersTitle = new ThemeLabel(tr("Page Numbers"), AppTheme::Colors::textSecondary, subheadline(), content);
    numbersRow->addWidget(numbersTitle);
    numbersRow->addStretch(1);
    m_showNumbers = new QCheckBox(content);
    m_showNumbers->setAccessibleName(tr("Show page numbers"));
    numbersRow->addWidget(m_showNumbers);
    body->addLayout(numbersRow);
    // The pickers' row, then the sample's, 12 apart, at the panel's leading edge.
    m_numberDetails = new QWidget(content);
    auto* details = new QVBoxLayout(m_numberDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(12);
    m_format = new QComboBox(m_numberDetails);
    m_format->setFixedWidth(140);
    m_format->setAccessibleName(tr("Format"));
    for (const auto& c : EnumTable<PageNumberFormat>::cases)
        m_format->addItem(QString::fromUtf8(c.raw), int(c.value));
    m_position = new QComboBox(m_numberDetails);
    m_position->setFixedWidth(140);
    m_position->setAccessibleName(tr("Position"));
    for (const auto& c : EnumTable<PageNumberPosition>::cases)
        m_position->addItem(QString::fromUtf8(c.raw), int(c.value));
    auto* stepper = new NumberStepper(1, 999, m_numberDetails);
    stepper->setAccessibleName(tr("Start at"));
    m_start = stepper;
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(16);
    pickers->addLayout(labelledColumn(tr("Format"), m_format, m_numberDetails));
    pickers->addLayout(labelledColumn(tr("Position"), m_position, m_numberDetails));
    pickers->addLayout(labelledColumn(tr("Start at"), m_start, m_numberDetails));
    pickers->addStretch(1);
    details->addLayout(pickers);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(captionLabel(tr("Preview:"), m_numberDetails));
    m_sample = new NumberSample(m_numberDetails);
    previewRow->addWidget(m_sample);
    previewRow->addStretch(1);
    details->addLayout(previewRow);
    body->addWidget(m_numberDetails);
    // toggled is emitted for setChecked() from code as well as for a click, so the guard is what
    // keeps refresh() from calling itself through this handler.
    connect(m_showNumbers, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_form.showPageNumbers = on;
        refresh();
    });
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing || index < 0)
            return;
        m_form.pageNumberFormat = PageNumberFormat(m_format->itemData(index).toInt());
        refresh();
    });
    connect(m_position, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing || index < 0)
            return;
        m_form.pageNumberPosition = PageNumberPosition(m_position->itemData(index).toInt());
        refresh();
    });
    stepper->onChange = [this](int value) {
        if (m_refreshing)
            return;
        m_form.setStartingPageNumber(value);
        refresh();
    };
    // Takes up the spare height, so the panels stay together at the top when the dialog is taller
    // than its content.
    column->addStretch(1);

    // Buttons.
    outer->addWidget(divider(this));
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("PageSettingsError"));
    QPalette warning = m_error->palette();
    warning.setColor(QPalette::WindowText, QColor(215, 0, 21));
    m_error->setPalette(warning);
    m_error->setContentsMargins(16, 6, 16, 0);
    // Stays hidden, and takes no space in the layout, until applyChanges() has a message to show.
    m_error->hide();
    outer->addWidget(m_error);
    // Reset at the leading edge; Cancel, then Apply, at the trailing one.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    auto* reset = new PlainTextButton(tr("Reset to Default"), font(), AppTheme::Colors::accent, this);
    reset->setObjectName(QStringLiteral("resetToDefaultButton"));
    row->addWidget(reset);
    row->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a dialog are auto-default, so a focused Cancel would take over the Return
    // key. With that off, Return keeps going to Apply.
    cancel->setAutoDefault(false);
    row->addWidget(cancel);
    m_apply = new StyledButton(tr("Apply"), PrimaryButtonStyle{}, this);
    m_apply->setDefault(true);
    row->addWidget(m_apply);
    outer->addLayout(row);
    connect(reset, &QPushButton::clicked, this, [this] {
        m_form.resetToDefaults();
        refresh();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &PageSettingsView::applyChanges);

    // Has to come last: refresh() uses nearly all the widget pointers, and many of them hold no
    // value until the lines above have set them.
    refresh();
}

QAbstractButton* PageSettingsView::orientationButton(PageOrientation orientation) const
{
    return m_orientation[size_t(orientation)];
}

QAbstractButton* PageSettingsView::presetButton(MarginPreset preset) const
{
    return m_presets[size_t(preset)];
}

// Brings every control in line with m_form, whichever value changed. Handlers call it after
// writing to the form; calling it before would put the old value back into the control.
void PageSettingsView::refresh()
{
    // Setting an index or a check mark below emits the same signals as a user's choice; without
    // the flag each would write to the form and start a nested refresh(). The flag is cleared on
    // the last line, so an early return in between would leave the pickers ignoring the user.
    m_refreshing = true;
    m_summary->setText(m_form.summaryDescription());
    // findData() gives -1 for a value that is not in the list. The picker then shows no selection,
    // and its handler ignores that index.
    m_size->setCurrentIndex(m_size->findData(int(m_form.pageSize)));
    m_orientation[size_t(m_form.orientation)]->setChecked(true);
    m_presets[size_t(m_form.marginPreset)]->setChecked(true);
    m_customEditor->setVisible(m_form.marginPreset == MarginPreset::custom);
    const double sides[4] = {m_form.customMargins.top, m_form.customMargins.bottom, m_form.customMargins.left,
                             m_form.customMargins.right};
    for (int side = 0; side < 4; ++side) {
        // The field being edited is left alone so that its text does not change under the cursor:
        // 1.5 stays as typed, and a refresh() after the focus has moved on shows 1.50.
        if (!m_marginFields[size_t(side)]->hasFocus())
            m_marginFields[size_t(side)]->setText(inches(sides[side]));
    }
    m_showNumbers->setChecked(m_form.showPageNumbers);
    m_numberDetails->setVisible(m_form.showPageNumbers);
    m_format->setCurrentIndex(m_format->findData(int(m_form.pageNumberFormat)));
    m_position->setCurrentIndex(m_position->findData(int(m_form.pageNumberPosition)));
    // m_start is declared as a plain widget because NumberStepper is local to this source file.
    // The cast holds as long as the constructor stores a NumberStepper there; the same goes for
    // m_preview and PagePreview.
    static_cast<NumberStepper*>(m_start)->setValue(int(m_form.startingPageNumber));
    m_sample->setText(m_form.pageNumberPreview());
    // fit() comes first because the orientation or size may have changed. The explicit update() is
    // still needed: new margins leave the widget's size as it was, and then resizing alone causes
    // no repaint.
    static_cast<PagePreview*>(m_preview)->fit();
    m_preview->update();
    // Any edit clears an earlier message, since it referred to the values before that edit.
    m_error->hide();
    m_refreshing = false;
}

void PageSettingsView::applyChanges()
{
    // A field that still has the focus may hold text that has not reached the form, for example
    // where clicking a button does not move the focus. Emitting its signal runs the margin handler
    // now. This must come before the form is applied, and before an error is shown, because the
    // handler's refresh() hides the error label.
    for (QLineEdit* field : m_marginFields) {
        if (field->hasFocus())
            emit field->editingFinished();
    }
    const std::optional<PageConfiguration> bound = m_binding ? m_binding() : std::nullopt;
    // Without a binding, or with an empty answer from it, the copy from opening is the base. The
    // result holds either a configuration or an error text; on an error nothing is stored or
    // emitted and the form keeps the user's entries.
    const auto next = m_form.applied(bound.value_or(m_configuration));
    if (!next) {
        m_error->setText(next.error());
        m_error->show();
        return;
    }
    // Stored before the signal, so a slot on applied() can already read appliedConfiguration().
    // accept() follows last, so listeners have the configuration before the dialog reports that it
    // has finished.
    m_applied = *next;
    emit applied(*next);
    accept();
}

} // namespace mirefell
