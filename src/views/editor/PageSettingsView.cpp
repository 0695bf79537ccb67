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
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The page drawn at a tenth of its size with its text area outlined.
class PagePreview : public QWidget {
public:
    explicit PagePreview(const PageSettingsForm& form, QWidget* parent) : QWidget(parent), m_form(form)
    {
        setMinimumSize(110, 110);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF size = m_form.effectivePreviewSize(0.1);
        const QRectF page(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setPen(Qt::NoPen);
        // The page's shadow: black at 20 %, blurred 2 points, 1 point down; the blur spreads the
        // strength over rings that grow outwards.
        const QRectF shadow = page.translated(0, 1);
        constexpr int blurSteps = 4;
        for (int i = blurSteps; i >= 1; --i) {
            const double spread = 2.0 * i / blurSteps;
            p.setBrush(QColor(0, 0, 0, int(51.0 / blurSteps)));
            p.drawRoundedRect(shadow.adjusted(-spread, -spread, spread, spread), 2 + spread, 2 + spread);
        }
        p.setBrush(Qt::white);
        p.drawRoundedRect(page, 2, 2);
        const PageMargins m = m_form.effectiveMargins();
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

QFrame* panel(QWidget* parent, const QString& title, QVBoxLayout*& body)
{
    auto* frame = new FormPanel(parent);
    body = new QVBoxLayout(frame);
    body->setSpacing(12);
    if (!title.isEmpty())
        body->addWidget(new ThemeLabel(title, AppTheme::Colors::textSecondary, subheadline(), frame));
    return frame;
}

QString inches(double points)
{
    return QLocale().toString(points / 72.0, 'f', 2);
}

} // namespace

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
    m_size->setMinimumWidth(240);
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
    auto* orientationGroup = new QButtonGroup(this);
    for (PageOrientation o : {PageOrientation::portrait, PageOrientation::landscape}) {
        auto* button = new SegmentButton(orientationPicker);
        button->setText(toRaw(o));
        button->setSymbol(iconName(o));
        button->setAccessibleName(toRaw(o));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        orientationGroup->addButton(button);
        orientationBox->addWidget(button);
        m_orientation[size_t(o)] = button;
        connect(button, &QToolButton::clicked, this, [this, o] {
            m_form.orientation = o;
            refresh();
        });
    }
    pageRow->addWidget(orientationPicker, 1, 1);
    pageRow->setColumnStretch(2, 1);
    body->addLayout(pageRow);
    m_preview = new PagePreview(m_form, content);
    body->addWidget(m_preview, 0, Qt::AlignHCenter);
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
        connect(button, &QAbstractButton::clicked, this, [this, preset] {
            m_form.choosePreset(preset);
            refresh();
        });
    }
    body->addLayout(presetRow);
    m_customEditor = new QWidget(content);
    auto* fields = new QGridLayout(m_customEditor);
    const QString names[4] = {tr("Top"), tr("Bottom"), tr("Left"), tr("Right")};
    for (int side = 0; side < 4; ++side) {
        auto* label = captionLabel(names[side], m_customEditor);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedWidth(50);
        auto* field = new QLineEdit(m_customEditor);
        field->setFixedWidth(60);
        field->setAccessibleName(names[side]);
        m_marginFields[size_t(side)] = field;
        const int row = side / 2;
        const int col = (side % 2) * 3;
        fields->addWidget(label, row, col);
        fields->addWidget(field, row, col + 1);
        fields->addWidget(captionLabel(tr("in"), m_customEditor), row, col + 2);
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
    m_numberDetails = new QWidget(content);
    auto* details = new QGridLayout(m_numberDetails);
    details->setHorizontalSpacing(16);
    details->setVerticalSpacing(4);
    details->addWidget(captionLabel(tr("Format"), m_numberDetails), 0, 0);
    details->addWidget(captionLabel(tr("Position"), m_numberDetails), 0, 1);
    details->addWidget(captionLabel(tr("Start at"), m_numberDetails), 0, 2);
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
    m_start = new QSpinBox(m_numberDetails);
    m_start->setRange(1, 999);
    m_start->setAccessibleName(tr("Start at"));
    details->addWidget(m_format, 1, 0);
    details->addWidget(m_position, 1, 1);
    details->addWidget(m_start, 1, 2);
    details->setColumnStretch(3, 1);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(captionLabel(tr("Preview:"), m_numberDetails));
    m_sample = new QLabel(m_numberDetails);
    m_sample->setAutoFillBackground(true);
    m_sample->setBackgroundRole(QPalette::Base);
    m_sample->setContentsMargins(8, 4, 8, 4);
    previewRow->addWidget(m_sample);
    previewRow->addStretch(1);
    details->addLayout(previewRow, 2, 0, 1, 4);
    body->addWidget(m_numberDetails);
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
    connect(m_start, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_refreshing)
            return;
        m_form.setStartingPageNumber(value);
        refresh();
    });
    column->addStretch(1);

    // Buttons.
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("PageSettingsError"));
    QPalette warning = m_error->palette();
    warning.setColor(QPalette::WindowText, QColor(215, 0, 21));
    m_error->setPalette(warning);
    m_error->setContentsMargins(16, 6, 16, 0);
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

void PageSettingsView::refresh()
{
    m_refreshing = true;
    m_summary->setText(m_form.summaryDescription());
    m_size->setCurrentIndex(m_size->findData(int(m_form.pageSize)));
    m_orientation[size_t(m_form.orientation)]->setChecked(true);
    m_presets[size_t(m_form.marginPreset)]->setChecked(true);
    m_customEditor->setVisible(m_form.marginPreset == MarginPreset::custom);
    const double sides[4] = {m_form.customMargins.top, m_form.customMargins.bottom, m_form.customMargins.left,
                             m_form.customMargins.right};
    for (int side = 0; side < 4; ++side) {
        if (!m_marginFields[size_t(side)]->hasFocus())
            m_marginFields[size_t(side)]->setText(inches(sides[side]));
    }
    m_showNumbers->setChecked(m_form.showPageNumbers);
    m_numberDetails->setVisible(m_form.showPageNumbers);
    m_format->setCurrentIndex(m_format->findData(int(m_form.pageNumberFormat)));
    m_position->setCurrentIndex(m_position->findData(int(m_form.pageNumberPosition)));
    m_start->setValue(int(m_form.startingPageNumber));
    m_sample->setText(m_form.pageNumberPreview());
    m_preview->update();
    m_error->hide();
    m_refreshing = false;
}

void PageSettingsView::applyChanges()
{
    for (QLineEdit* field : m_marginFields) {
        if (field->hasFocus())
            emit field->editingFinished();
    }
    const auto next = m_form.applied(m_configuration);
    if (!next) {
        m_error->setText(next.error());
        m_error->show();
        return;
    }
    m_applied = *next;
    emit applied(*next);
    accept();
}

} // namespace mirefell
