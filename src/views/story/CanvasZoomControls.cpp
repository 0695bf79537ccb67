#include "views/story/CanvasZoomControls.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/ZoomPanCanvas.h"

#include <QBoxLayout>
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

CanvasZoomControls addCanvasZoomControls(ZoomPanCanvas* canvas, QBoxLayout* row, QWidget* parent)
{
    const auto text = [](const char* source) { return QCoreApplication::translate("mirefell::CanvasZoomControls", source); };
    auto* zoomOut = canvasZoomButton(QStringLiteral("zoomOutButton"), u"minus.magnifyingglass", text("Zoom Out"), parent);
    auto* scale = new QLabel(canvas->zoomLabel(), parent);
    scale->setObjectName(QStringLiteral("zoomLabel"));
    scale->setFont(AppTheme::Typography::captionSemibold());
    scale->setFixedWidth(50);
    scale->setAlignment(Qt::AlignCenter);
    auto* zoomIn = canvasZoomButton(QStringLiteral("zoomInButton"), u"plus.magnifyingglass", text("Zoom In"), parent);
    row->addWidget(zoomOut);
    row->addWidget(scale);
    row->addWidget(zoomIn);
    QObject::connect(zoomOut, &QToolButton::clicked, canvas, &ZoomPanCanvas::zoomOut);
    QObject::connect(zoomIn, &QToolButton::clicked, canvas, &ZoomPanCanvas::zoomIn);
    QObject::connect(canvas, &ZoomPanCanvas::viewChanged, scale, [canvas, scale] { scale->setText(canvas->zoomLabel()); });
    return {zoomOut, scale, zoomIn};
}

} // namespace mirefell
