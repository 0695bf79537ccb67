/*
 * Gives a QLabel a different accessible interface by storing a role in a dynamic property that an
 * accessibility factory reads back. The two public functions differ only in the role they pass to
 * giveLabelRole.
 */
#include "views/components/AccessibleLabels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace mirefell {

namespace {

constexpr char accessibleLabelRoleProperty[] = "mirefellAccessibleLabelRole";
constexpr char headingRole[] = "heading";
constexpr char hiddenRole[] = "hidden";

class RoledLabelAccessible final : public QAccessibleWidget {
public:
    RoledLabelAccessible(QLabel* label, bool heading)
        : QAccessibleWidget(label, heading ? QAccessible::Heading : QAccessible::StaticText), m_heading(heading)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the label wins; otherwise its visible text serves as the name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The interface still exists for a hidden label; its invisible state tells assistive tools
        // to pass over it.
        if (!m_heading)
            s.invisible = true;
        return s;
    }

private:
    bool m_heading;
};

// Returning null for other objects and unmarked labels lets Qt go on to its other factories.
QAccessibleInterface* roledLabelAccessible(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (!label)
        return nullptr;
    const QByteArray role = label->property(accessibleLabelRoleProperty).toByteArray();
    if (role == headingRole)
        return new RoledLabelAccessible(label, true);
    if (role == hiddenRole)
        return new RoledLabelAccessible(label, false);
    return nullptr;
}

void giveLabelRole(QLabel* label, const char* role)
{
    // The static initialiser installs the factory on the first call only, however many labels are
    // marked.
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(roledLabelAccessible), true);
    // The property must be set before the query below, which may itself create the interface
    // through the factory.
    label->setProperty(accessibleLabelRoleProperty, QByteArray(role));
    // Setting a label's text may already have made (and cached) its plain interface; drop it so
    // the next query is answered by the factory above.
    if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(label);
        existing && !dynamic_cast<RoledLabelAccessible*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void markAccessibleHeading(QLabel* label)
{
    giveLabelRole(label, headingRole);
}

void hideLabelFromAccessibility(QLabel* label)
{
    giveLabelRole(label, hiddenRole);
}

} // namespace mirefell
