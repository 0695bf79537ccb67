/*
 * Lays out zoom buttons and a scale label on a bar and ties them to a canvas. Control runs in a
 * circle: a click calls the canvas, the canvas emits viewChanged, and the label then rereads
 * zoomLabel(). The buttons never touch the label, so it also follows view changes that start in
 * the canvas itself.
 */
#include "views/story/CanvasZoomControls.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/DividerLine.h"
#include "views/components/ZoomPanCanvas.h"

#include <QHBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

namespace mirefell {

namespace {

QToolButton* canvasZoomButton(const QString& objectName, QStringView symbol, const QString& title, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(SymbolIcon::icon(symbol, AppTheme::Colors::textSecondary));
    button->setAccessibleName(title);
    button->setToolTip(title);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The bar must not have a layout yet, since one is installed on it here.
CanvasControlsRow addCanvasControlsRow(ZoomPanCanvas* canvas, QWidget* bar)
{
    // A free function has no tr(), so the translation context is spelled out and has to match the
    // one in the translation files.
    const auto text = [](const char* source) { return QCoreApplication::translate("mirefell::CanvasZoomControls", source); };
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    auto* zoom = new QHBoxLayout;
    zoom->setSpacing(12);
    auto* zoomOut = canvasZoomButton(QStringLiteral("zoomOutButton"), u"minus.magnifyingglass", text("Zoom Out"), bar);
    auto* scale = new QLabel(canvas->zoomLabel(), bar);
    scale->setObjectName(QStringLiteral("zoomLabel"));
    scale->setFont(AppTheme::Typography::captionSemibold());
    // A fixed width keeps the buttons from shifting as the text grows, say from "50%" to "100%".
    scale->setFixedWidth(50);
    scale->setAlignment(Qt::AlignCenter);
    auto* zoomIn = canvasZoomButton(QStringLiteral("zoomInButton"), u"plus.magnifyingglass", text("Zoom In"), bar);
    zoom->addWidget(zoomOut);
    zoom->addWidget(scale);
    zoom->addWidget(zoomIn);
    row->addLayout(zoom);
    QObject::connect(zoomOut, &QToolButton::clicked, canvas, &ZoomPanCanvas::zoomOut);
    QObject::connect(zoomIn, &QToolButton::clicked, canvas, &ZoomPanCanvas::zoomIn);
    // The label is the connection's context object, so destroying it ends the updates.
    QObject::connect(canvas, &ZoomPanCanvas::viewChanged, scale, [canvas, scale] { scale->setText(canvas->zoomLabel()); });
    DividerLine* rule = canvasBarRule(bar);
    row->addWidget(rule, 0, Qt::AlignVCenter);
    return {row, scale, rule};
}

DividerLine* canvasBarRule(QWidget* parent)
{
    auto* line = new DividerLine(Qt::Vertical, parent);
    line->setFixedHeight(20);
    return line;
}

} // namespace mirefell
