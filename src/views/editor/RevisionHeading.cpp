#include "views/editor/RevisionHeading.h"

#include "theme/AppTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace mirefell {

namespace {

constexpr char revisionHeadingName[] = "revisionHeading";

// A label read as a heading: its text is its name.
class RevisionHeadingAccessible final : public QAccessibleWidget {
public:
    explicit RevisionHeadingAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* revisionHeadingAccessible(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (!label || label->objectName() != QLatin1String(revisionHeadingName))
        return nullptr;
    return new RevisionHeadingAccessible(label);
}

} // namespace

QLabel* revisionHeading(const QString& text, QWidget* parent)
{
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(revisionHeadingAccessible), true);
    // Named before it gets its text: setting the text asks for (and keeps) the label's
    // accessible interface, which must already be the heading's.
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(revisionHeadingName));
    label->setText(text);
    label->setFont(AppTheme::Typography::headline());
    return label;
}

} // namespace mirefell
