#pragma once
// A small navigation trail: labelled steps separated by chevrons. The last step shows where the
// author is; each earlier step is a button that reports itself to the trail's handler (which
// decides what to do, and whether to run the step's own action).

#include <QWidget>

#include <functional>
#include <vector>

namespace mirefell {

struct BreadcrumbItem {
    QString id;
    QString label;
    std::function<void()> action; // carried for the handler; the trail never calls it

    bool operator==(const BreadcrumbItem& other) const { return id == other.id && label == other.label; }
};

class BreadcrumbView : public QWidget {
    Q_OBJECT
public:
    BreadcrumbView(std::vector<BreadcrumbItem> items, std::function<void(const BreadcrumbItem&)> onNavigate,
                   QWidget* parent = nullptr);

    const std::vector<BreadcrumbItem>& items() const { return m_items; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyAccent();
    std::vector<BreadcrumbItem> m_items;
    std::function<void(const BreadcrumbItem&)> m_onNavigate;
};

} // namespace mirefell
