#pragma once
// The "Updates" settings page: the installed version, "Check Now" with the outcome of the last
// check, the automatic-check switch, and the update policy.

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace mirefell {

class SoftwareUpdater;
struct SoftwareUpdateCheckResult;

class SoftwareUpdateSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SoftwareUpdateSettingsView(SoftwareUpdater& updater, QWidget* parent = nullptr);

    static QString sameMajorUpdateText(std::optional<qint64> major);

    QPushButton* checkNowButton() const { return m_checkNow; }
    QCheckBox* automaticToggle() const { return m_automatic; }
    QLabel* resultLabel() const { return m_result; }

private:
    void showResult(const SoftwareUpdateCheckResult& result);

    SoftwareUpdater& m_updater;
    QPushButton* m_checkNow;
    QCheckBox* m_automatic;
    QLabel* m_result;
};

} // namespace mirefell
