/*
 * Lets the author pick a font family and size in a window-modal sheet with a live sample.
 * m_fontName and m_fontSize hold the choice; the combo box, slider and quick buttons change it
 * only through setFontName() and setFontSize(), which store the value, call refresh() to redraw
 * the controls from it and then emit a signal. While refresh() runs, m_refreshing mutes the combo
 * box and slider handlers, so showing a value does not change it. The onApply callback gets the
 * choice only when Apply is clicked.
 */
#include "views/editor/FontPickerView.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirefell {

QStringList FontPickerView::availableFonts()
{
    // A fixed list, in this order; a family this machine lacks is drawn in whatever the font
    // lookup substitutes for it (the metric-compatible Liberation faces for Arial, Times New
    // Roman and Courier New).
    return {QStringLiteral("System"),          QStringLiteral("Helvetica"),   QStringLiteral("Helvetica Neue"),
            QStringLiteral("Arial"),           QStringLiteral("Georgia"),     QStringLiteral("Times New Roman"),
            QStringLiteral("Courier New"),     QStringLiteral("Menlo"),       QStringLiteral("Avenir"),
            QStringLiteral("Avenir Next"),     QStringLiteral("Palatino")};
}
// The order matters: m_quick and m_quickLabels are filled from this list and later read by the
// same index.
const QList<int> FontPickerView::quickSizes{12, 14, 17, 20, 24, 32};
const QString FontPickerView::sampleText = QStringLiteral("The quick brown fox jumps over the lazy dog.");

namespace {

bool isSystem(const QString& name)
{
    return name == QStringLiteral("System");
}

QFont fontFor(const QString& name, double size)
{
    // A size that is zero, negative or not finite is not a valid point size, so the font keeps the
    // size it came with.
    QFont f = isSystem(name) ? AppTheme::Typography::body() : QFont(name);
    if (size > 0 && std::isfinite(size))
        f.setPointSizeF(size);
    return f;
}

QLabel* sectionHeader(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::Typography::captionSemibold());
    return label;
}

} // namespace

// The starting size and name are kept just as given, even outside the slider's range or the font
// list. The controls are built first and take their values from the refresh() at the end, which
// touches nearly all of them and so cannot run earlier.
FontPickerView::FontPickerView(double fontSize, const QString& fontName, std::function<void(QString, double)> onApply,
                               QWidget* parent)
    : QDialog(parent), m_fontSize(fontSize), m_fontName(fontName), m_onApply(std::move(onApply))
{
    setObjectName(QStringLiteral("FontPickerView"));
    setWindowTitle(tr("Font & Size"));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    applySheetContentPadding(column);
    column->setSpacing(12);

    // Font
    column->addWidget(sectionHeader(tr("Font"), this));
    auto* familyRow = new QFormLayout;
    m_family = new QComboBox(this);
    m_family->setAccessibleName(tr("Font Family"));
    m_fonts = availableFonts();
    for (const QString& name : std::as_const(m_fonts)) {
        // The name is stored as item data too, and that is what the selection handler reads back.
        m_family->addItem(name, name); // names are shown verbatim
        m_family->setItemData(m_family->count() - 1,
                              isSystem(name) ? AppTheme::Typography::body() : fontFor(name, 17), Qt::FontRole);
    }
    familyRow->addRow(tr("Font Family"), m_family);
    column->addLayout(familyRow);
    // Connected after the list is filled, because adding the first item to an empty combo box
    // selects it and emits this signal. Heard earlier, that would replace the given name with
    // "System" and run refresh() before the other controls exist.
    connect(m_family, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing || index < 0)
            return;
        setFontName(m_family->itemData(index).toString());
    });

    // Size
    column->addWidget(sectionHeader(tr("Size"), this));
    auto* sizeRow = new QHBoxLayout;
    auto* sizeLabel = new QLabel(tr("Size"), this);
    sizeLabel->setFont(AppTheme::Typography::body());
    sizeRow->addWidget(sizeLabel);
    sizeRow->addStretch(1);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("FontSizeBadge"));
    m_badge->setFont(AppTheme::Typography::headlineSemibold());
    m_badge->setContentsMargins(12, 4, 12, 4);
    sizeRow->addWidget(m_badge);
    column->addLayout(sizeRow);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(8, 72);
    m_slider->setSingleStep(1);
    m_slider->setAccessibleName(tr("Size"));
    column->addWidget(m_slider);
    // Also connected after its setup: setRange(8, 72) moves the slider from its initial 0 to 8,
    // which would otherwise be taken for a choice by the author.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            setFontSize(value);
    });
    // The quick sizes scroll sideways in a narrow sheet, without scroll bars.
    auto* quickArea = new QScrollArea(this);
    quickArea->setObjectName(QStringLiteral("QuickSizes"));
    quickArea->setFrameShape(QFrame::NoFrame);
    quickArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    quickArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    quickArea->setWidgetResizable(true);
    quickArea->viewport()->setAutoFillBackground(false);
    auto* quickStrip = new QWidget(quickArea);
    quickStrip->setAutoFillBackground(false);
    auto* quickRow = new QHBoxLayout(quickStrip);
    quickRow->setContentsMargins(0, 0, 0, 0);
    quickRow->setSpacing(8);
    // Each size is a coloured 44 by 36 box inside an ordinary push button: the platform's button
    // look stays around the box.
    constexpr int bezel = 4;
    for (int size : quickSizes) {
        auto* b = new QPushButton(quickStrip);
        b->setObjectName(QStringLiteral("QuickSize"));
        b->setAccessibleName(QString::number(size));
        // The box plus a 4 point bezel on each side makes the button 52 by 44; the scroll area
        // below is fixed to the same height of 44.
        b->setFixedSize(44 + 2 * bezel, 36 + 2 * bezel);
        b->setCheckable(true);
        auto* face = new QHBoxLayout(b);
        face->setContentsMargins(bezel, bezel, bezel, bezel);
        auto* label = new QLabel(QString::number(size), b);
        label->setObjectName(QStringLiteral("QuickSizeLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(44, 36);
        // Clicks on the label fall through to the button under it, which would otherwise react
        // only on its bezel.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(label);
        // The size is captured by value, since the loop variable is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [this, size] { setFontSize(size); });
        m_quick << b;
        m_quickLabels << label;
        quickRow->addWidget(b);
    }
    quickRow->addStretch(1);
    quickArea->setWidget(quickStrip);
    quickArea->setFixedHeight(36 + 2 * bezel);
    column->addWidget(quickArea);

    // Preview
    auto* previewCaption = new QLabel(tr("Preview"), this);
    previewCaption->setFont(AppTheme::Typography::caption());
    QPalette captionPalette = previewCaption->palette();
    captionPalette.setColor(QPalette::WindowText, AppTheme::Colors::textTertiary.resolve(this));
    previewCaption->setPalette(captionPalette);
    // The preview section: its caption and the sample 8 apart, 8 above and below them.
    auto* preview = new QVBoxLayout;
    preview->setContentsMargins(0, 8, 0, 8);
    preview->setSpacing(8);
    preview->addWidget(previewCaption);
    // The sample scrolls when even the grown sheet cannot hold it whole.
    m_sampleArea = new QScrollArea(this);
    m_sampleArea->setFrameShape(QFrame::NoFrame);
    m_sampleArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sampleArea->setWidgetResizable(true);
    m_sampleArea->viewport()->setAutoFillBackground(false);
    m_sample = new QLabel(sampleText, m_sampleArea);
    m_sample->setWordWrap(true);
    m_sample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sample->setMinimumHeight(60);
    m_sampleArea->setWidget(m_sample);
    preview->addWidget(m_sampleArea, 1);
    // The stretch here and on the sample area passes the height that refresh() adds to the sheet
    // on to the sample.
    column->addLayout(preview, 1);

    // Cancel in the cancellation place at the leading edge, Apply in the confirmation place at
    // the trailing one.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_apply = new QPushButton(tr("Apply"), this);
    buttons->addWidget(m_apply);
    QFont applyFont = m_apply->font();
    applyFont.setWeight(QFont::DemiBold);
    m_apply->setFont(applyFont);
    m_apply->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The callback runs before the dialog closes and may be empty. Cancel goes straight to
    // reject() and does not call it, though the change signals have already gone out for each
    // edit.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_onApply)
            m_onApply(m_fontName, m_fontSize);
        accept();
    });
    column->addLayout(buttons);
    // Sized before refresh(), which may grow the sheet from this height; the other way round, the
    // growth would be undone.
    resize(420, 420);
    refresh();
}

// Stores the size without clamping it. An unchanged size returns early with no signal, so a
// listener that sets the same value back does not start a loop. The signal comes after refresh(),
// so listeners find the controls up to date.
void FontPickerView::setFontSize(double size)
{
    if (size == m_fontSize)
        return;
    m_fontSize = size;
    refresh();
    emit fontSizeChanged(size);
}

void FontPickerView::setFontName(const QString& name)
{
    if (name == m_fontName)
        return;
    m_fontName = name;
    refresh();
    emit fontNameChanged(name);
}

QString FontPickerView::sizeBadgeText() const
{
    // The whole-number part; a size no integer can hold shows as it is rounded off.
    const double whole = std::trunc(m_fontSize);
    // The limit stays below the largest qint64, about 9.22e18, because converting a double beyond
    // it is undefined. 17.9 shows as "17 pt"; infinity, NaN and larger sizes show a dash.
    const bool representable = std::isfinite(whole) && std::abs(whole) < 9.0e18;
    return tr("%1 pt").arg(representable ? QString::number(qint64(whole)) : QStringLiteral("–"));
}

QPushButton* FontPickerView::quickSizeButton(int size) const
{
    // Size 17 is at index 2 and returns the third button; 15 is not in the list and returns null.
    const auto index = quickSizes.indexOf(size);
    return index < 0 ? nullptr : m_quick[index];
}

// The match is exact: 17.0 lights the 17 button, while 17.5 lights none.
std::optional<int> FontPickerView::highlightedQuickSize() const
{
    for (int size : quickSizes) {
        if (double(size) == m_fontSize)
            return size;
    }
    return std::nullopt;
}

QFont FontPickerView::sampleFont() const
{
    return fontFor(m_fontName, m_fontSize);
}

void FontPickerView::refresh()
{
    // Set before the first control is touched: setCurrentIndex() and setValue() below emit their
    // change signals at once, and the handlers would call back into the setters.
    m_refreshing = true;
    // A name not in the list selects no entry; the sample still uses it and Apply passes it on.
    m_family->setCurrentIndex(int(m_fonts.indexOf(m_fontName))); // -1: no entry chosen
    m_badge->setText(sizeBadgeText());
    const QColor accent = AppTheme::Colors::accent.resolve(this);
    const QColor accentBackground = AppTheme::Colors::accentBackground.resolve(this);
    m_badge->setStyleSheet(QStringLiteral("#FontSizeBadge { color: %1; background: %2; border-radius: 8px; }")
                               .arg(accent.name(QColor::HexArgb), accentBackground.name(QColor::HexArgb)));
    // The slider holds whole numbers from 8 to 72, so it may only approximate the stored size:
    // 17.5 puts it at 18 and 100 at 72, while m_fontSize keeps 17.5 or 100 for Apply. A size that
    // is not finite leaves the slider where it was, as it has no integer value.
    if (std::isfinite(m_fontSize))
        m_slider->setValue(int(std::clamp(std::round(m_fontSize), 8.0, 72.0)));
    const auto chosen = highlightedQuickSize();
    for (int i = 0; i < quickSizes.size(); ++i) {
        QPushButton* b = m_quick[i];
        const bool on = chosen && *chosen == quickSizes[i];
        b->setChecked(on);
        QLabel* label = m_quickLabels[i];
        QFont f = AppTheme::Typography::bodySmall();
        f.setWeight(on ? QFont::DemiBold : QFont::Normal);
        label->setFont(f);
        const QColor fg = on ? AppTheme::Colors::primaryActionForeground.resolve(this)
                             : AppTheme::Colors::textSecondary.resolve(this);
        const QColor bg = on ? AppTheme::Colors::primaryAction.resolve(this)
                             : AppTheme::Colors::backgroundTertiary.resolve(this);
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; }")
                                 .arg(fg.name(QColor::HexArgb), bg.name(QColor::HexArgb)));
    }
    // The font has to be set before the height is measured below, since heightForWidth() wraps the
    // text in the label's current font.
    m_sample->setFont(sampleFont());
    QPalette p = m_sample->palette();
    p.setColor(QPalette::WindowText, AppTheme::Colors::textPrimary.resolve(this));
    m_sample->setPalette(p);
    m_refreshing = false;
    // A large size wraps the sample onto more lines: the sheet grows to show every one of them,
    // up to most of the screen's height; past that the sample scrolls.
    const int lines = m_sample->heightForWidth(std::max(1, m_sampleArea->viewport()->width()));
    const int extra = lines - m_sampleArea->viewport()->height();
    if (extra > 0) {
        const QScreen* shown = screen();
        const int limit = shown ? shown->availableGeometry().height() * 9 / 10 : height() + extra;
        // A sheet 420 tall that lacks 250 grows to 670 on a screen with 1000 available, where the
        // limit is 900. With 600 available the limit is 540, and the rest scrolls. The inner max
        // keeps a sheet already taller than the limit from being cut down. Nothing here shrinks
        // the sheet when a smaller size is chosen later.
        const int grown = std::min(height() + extra, std::max(height(), limit));
        if (grown > height())
            resize(width(), grown);
    }
}

} // namespace mirefell
