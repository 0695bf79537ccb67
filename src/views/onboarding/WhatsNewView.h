#pragma once
// The what's-new sheet: "What's New", the version, and one card per feature (a coloured icon
// badge, a title and a description), closed with "Done". The presenter supplies the version,
// the features and what "Done" does; the sheet decides nothing itself.

#include <QColor>
#include <QDialog>
#include <QUuid>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;

namespace mirefell {

struct NewFeature {
    QUuid id = QUuid::createUuid();
    QString icon;
    QColor color;
    QString title;
    QString description;

    NewFeature(QString icon, QColor color, QString title, QString description)
        : icon(std::move(icon)), color(std::move(color)), title(std::move(title)), description(std::move(description))
    {
    }
};

class NewFeatureRow : public QWidget {
    Q_OBJECT
public:
    explicit NewFeatureRow(const NewFeature& feature, QWidget* parent = nullptr);
    const QUuid& featureId() const { return m_id; }

private:
    QUuid m_id;
};

class WhatsNewView : public QDialog {
    Q_OBJECT
public:
    WhatsNewView(const QString& version, std::vector<NewFeature> features, std::function<void()> onDismiss,
                 QWidget* parent = nullptr);

    QList<NewFeatureRow*> rows() const;
    QAbstractButton* doneButton() const { return m_done; }
    QString versionText() const;

private:
    QAbstractButton* m_done = nullptr;
    QLabel* m_version = nullptr;
};

} // namespace mirefell
