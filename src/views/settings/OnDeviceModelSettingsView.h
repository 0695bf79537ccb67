#pragma once
// The on-device model's choice: which local model server serves it (None, Ollama or an
// OpenAI-compatible local server), at what address, which of the server's local models, and a
// status line that says whether the model can be used now. Every change is written to the
// settings at once; the model follows the settings and is probed again, and the status line
// shows the outcome. Self-contained, so it can sit in any settings page.

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mirefell {

class Settings;
namespace ai {
class LocalServerOnDeviceModel;
}

class OnDeviceModelSettingsView : public QWidget {
    Q_OBJECT
public:
    // The application's settings and shared on-device model.
    explicit OnDeviceModelSettingsView(QWidget* parent = nullptr);
    OnDeviceModelSettingsView(Settings& settings, ai::LocalServerOnDeviceModel& model, QWidget* parent = nullptr);
    ~OnDeviceModelSettingsView() override;

    QComboBox* serverMenu() const { return m_server; }
    QLineEdit* endpointField() const { return m_endpoint; }
    QComboBox* modelMenu() const { return m_model; }
    QPushButton* refreshButton() const { return m_refresh; }
    QLabel* statusLine() const { return m_status; }
    // Says which listed models were left out, and why; hidden when none were.
    QLabel* leftOutNote() const { return m_leftOut; }

    // The status text of the model's current state.
    static QString statusText(const ai::LocalServerOnDeviceModel& model);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void chooseServer(int index);
    void commitEndpoint();
    void chooseModel(int index);
    void probe();

    Settings& m_settings;
    std::unique_ptr<ai::LocalServerOnDeviceModel> m_ownModel;
    ai::LocalServerOnDeviceModel* m_modelObject = nullptr;
    bool m_refreshing = false;
    bool m_probing = false;
    QComboBox* m_server = nullptr;
    QLineEdit* m_endpoint = nullptr;
    QComboBox* m_model = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_leftOut = nullptr;
};

} // namespace mirefell
