#include "views/editor/EditorToolStrip.h"

#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/SymbolIcon.h"
#include "views/editor/EditorFormattingBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace mirefell {

namespace {

QToolButton* actionButton(const QString& icon, const QString& label, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(SymbolIcon::icon(icon));
    b->setText(label);
    b->setToolTip(label);
    b->setAccessibleName(label);
    b->setAutoRaise(true);
    b->setMinimumSize(24, 24);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

int widthWithStyle(QToolButton* button, Qt::ToolButtonStyle style)
{
    const Qt::ToolButtonStyle shown = button->toolButtonStyle();
    if (shown == style)
        return button->sizeHint().width();
    button->setToolButtonStyle(style);
    const int width = button->sizeHint().width();
    button->setToolButtonStyle(shown);
    return width;
}

} // namespace

PageWorkflowActions::PageWorkflowActions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageWorkflowBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_icon = new QLabel(this);
    SymbolIcon::showOnLabel(m_icon, u"doc.text", 14, AppTheme::Colors::textSecondary);
    m_caption = new QLabel(tr("Page Layout"), this);
    m_caption->setFont(AppTheme::Typography::captionSemibold());
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_icon);
    row->addWidget(m_caption);
    m_setup = actionButton(QStringLiteral("doc.badge.gearshape"), tr("Page Setup"), this);
    connect(m_setup, &QToolButton::clicked, this, &PageWorkflowActions::pageSetupRequested);
    row->addWidget(m_setup);
    m_submission = actionButton(QStringLiteral("textformat.alt"), tr("Apply Standard Manuscript Format"), this);
    m_submission->setObjectName(QStringLiteral("SubmissionLayoutButton"));
    m_submission->setToolTip(tr("Applies standard manuscript formatting, adds the first-page title sheet, running header, "
                                "page numbers, and chapter page breaks for editor submission."));
    m_submission->setAccessibleDescription(m_submission->toolTip());
    connect(m_submission, &QToolButton::clicked, this, &PageWorkflowActions::submissionLayoutRequested);
    row->addWidget(m_submission);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void PageWorkflowActions::setVariant(Variant variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    m_icon->setVisible(variant == Variant::captioned);
    m_caption->setVisible(variant == Variant::captioned);
    const Qt::ToolButtonStyle style = variant == Variant::symbols ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    m_setup->setToolButtonStyle(style);
    m_submission->setToolButtonStyle(style);
}

int PageWorkflowActions::buttonWidth(QToolButton* button, Qt::ToolButtonStyle style) const
{
    const auto key = std::make_pair(static_cast<const QToolButton*>(button), int(style));
    if (const auto found = m_measured.find(key); found != m_measured.end())
        return found->second;
    const int width = widthWithStyle(button, style);
    m_measured.emplace(key, width);
    return width;
}

void PageWorkflowActions::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LanguageChange)
        m_measured.clear();
}

int PageWorkflowActions::preferredWidth(Variant variant) const
{
    const Qt::ToolButtonStyle style = variant == Variant::symbols ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    const int spacing = layout()->spacing();
    int width = buttonWidth(m_setup, style) + spacing + buttonWidth(m_submission, style);
    if (variant == Variant::captioned)
        width += m_icon->sizeHint().width() + m_caption->sizeHint().width() + 2 * spacing;
    return width;
}

EditorToolStrip::EditorToolStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditorToolbar"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 2, 8, 2);
    rows->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(6);
    m_row->addStretch(1);
    m_menus = new QHBoxLayout;
    m_menus->setContentsMargins(0, 0, 0, 0);
    m_menus->setSpacing(6);
    m_row->addLayout(m_menus);
    rows->addLayout(m_row);
    // Used only when one row cannot hold everything: the formatting and page actions move here.
    m_second = new QHBoxLayout;
    m_second->setContentsMargins(12, 0, 0, 0);
    m_second->setSpacing(6);
    m_second->addStretch(1);
    rows->addLayout(m_second);
    // The row asks for no width of its own: in a window narrower than even its folded,
    // two-row form its end is cut off rather than holding the whole window wide (and out of
    // its compact layout).
    rows->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize EditorToolStrip::minimumSizeHint() const
{
    return {0, layout()->minimumSize().height()};
}

void EditorToolStrip::setToolSection(QWidget* section)
{
    m_section = section;
    section->setParent(this);
    // Its natural width, no more: the room left over goes between the formatting and the menus.
    section->setSizePolicy(QSizePolicy::Preferred, section->sizePolicy().verticalPolicy());
    m_row->insertWidget(0, section);
    fit();
}

void EditorToolStrip::setFormattingBar(EditorFormattingBar* bar)
{
    m_formatting = bar;
    bar->setParent(this);
    bar->setEmbedded(true);
    m_row->insertWidget(m_section ? 1 : 0, bar);
    fit();
}

void EditorToolStrip::setPageWorkflow(PageWorkflowActions* actions)
{
    m_workflow = actions;
    actions->setParent(this);
    m_row->insertWidget(m_row->indexOf(m_menus), actions);
    fit();
}

void EditorToolStrip::addMenuWidget(QWidget* widget)
{
    widget->setParent(this);
    m_menus->addWidget(widget);
    fit();
}

void EditorToolStrip::setHostWidget(QWidget* widget)
{
    if (m_host == widget)
        return;
    if (m_host) {
        m_row->removeWidget(m_host);
        m_host = nullptr;
    }
    m_host = widget;
    if (widget) {
        widget->setParent(this);
        m_row->addWidget(widget);
        widget->show();
    }
    fit();
}

void EditorToolStrip::setTwoRows(bool two)
{
    if (m_twoRows == two)
        return;
    m_twoRows = two;
    for (QWidget* w : {static_cast<QWidget*>(m_formatting), static_cast<QWidget*>(m_workflow)}) {
        if (w) {
            m_row->removeWidget(w);
            m_second->removeWidget(w);
        }
    }
    if (two) {
        if (m_formatting)
            m_second->insertWidget(0, m_formatting);
        if (m_workflow)
            m_second->addWidget(m_workflow);
    } else {
        if (m_formatting)
            m_row->insertWidget(m_section ? 1 : 0, m_formatting);
        if (m_workflow)
            m_row->insertWidget(m_row->indexOf(m_menus), m_workflow);
    }
}

void EditorToolStrip::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const int spacing = m_row->spacing();
    int fixed = 0;
    int items = 0;
    const auto count = [&](int itemWidth) {
        fixed += itemWidth + spacing;
        ++items;
    };
    if (m_section && !m_section->isHidden())
        count(m_section->sizeHint().width());
    if (m_menus->sizeHint().width() > 0)
        count(m_menus->sizeHint().width());
    if (m_host && !m_host->isHidden())
        count(m_host->sizeHint().width());
    const bool formatting = m_formatting && !m_formatting->isHidden();
    const bool workflow = m_workflow && !m_workflow->isHidden();
    const auto needed = [&](int base, PageWorkflowActions::Variant workflowVariant, bool compactFormatting) {
        int total = base;
        if (formatting)
            total += m_formatting->preferredWidth(compactFormatting) + spacing;
        if (workflow)
            total += m_workflow->preferredWidth(workflowVariant) + spacing;
        return total;
    };
    // The first variant that fits: everything spelled out; the page actions without their
    // caption; the page actions as symbols; the formatting menus folded as well.
    struct Choice {
        PageWorkflowActions::Variant workflow;
        bool compactFormatting;
    };
    const Choice variants[] = {{PageWorkflowActions::Variant::captioned, false},
                               {PageWorkflowActions::Variant::labelled, false},
                               {PageWorkflowActions::Variant::symbols, false},
                               {PageWorkflowActions::Variant::symbols, true}};
    const auto firstFitting = [&](int base) -> std::optional<Choice> {
        for (const Choice& v : variants) {
            if (needed(base, v.workflow, v.compactFormatting) <= available)
                return v;
        }
        return std::nullopt;
    };
    // One row when it holds everything; else the formatting and the page actions take a second
    // row rather than be cut off. Past that the tool strip scrolls sideways.
    std::optional<Choice> chosen = firstFitting(fixed);
    const bool two = !chosen && (formatting || workflow);
    if (two)
        chosen = firstFitting(m_second->contentsMargins().left());
    const Choice choice = chosen.value_or(variants[3]);
    setTwoRows(two);
    if (m_workflow)
        m_workflow->setVariant(choice.workflow);
    if (m_formatting && m_formatting->isCompact() != choice.compactFormatting)
        m_formatting->setCompact(choice.compactFormatting);
    m_fitting = false;
}

void EditorToolStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::Colors::backgroundPrimary.resolve(this));
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider.resolve(this));
}

void EditorToolStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

bool EditorToolStrip::event(QEvent* event)
{
    // A part shown or hidden (the page actions with the editor mode) changes what fits.
    if (event->type() == QEvent::LayoutRequest)
        fit();
    return QWidget::event(event);
}

} // namespace mirefell
