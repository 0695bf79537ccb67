// The on-device model's settings group driven by keys and the mouse through every state of the
// model: no server, a server without a chosen model, a local model, a server that is loading,
// an endpoint off this computer and a model that is not local.

#include "views/settings/OnDeviceModelSettingsView.h"

#include "platform/Settings.h"
#include "platform/preferences/OnDeviceModelPreferences.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "support/AppearanceShots.h"
#include "support/LocalHttpServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::ai::LocalServerOnDeviceModel;
using mirefell::test::LocalHttpServer;
using mirefell::test::ScriptedResponse;

namespace {

// The first two entries are the ones the menu is expected to offer, in this order. big:cloud has
// the same size as mistral:latest and is still held back, so a size alone does not make a model
// local.
const QByteArray tags = R"({"models":[{"name":"mistral:latest","size":10},{"name":"gemma3:4b","size":7},
    {"name":"big:cloud","size":10}]})";

// Runs the event loop until the status line equals the text exactly, for at most four seconds,
// because the server's answer arrives asynchronously. It returns at once if the text is already
// there, so it proves a change only when the previous status was a different one.
bool waitForStatus(const OnDeviceModelSettingsView& view, const QString& text)
{
    return QTest::qWaitFor([&] { return view.statusLine()->text() == text; }, 4000);
}

TEST(OnDeviceModelSettingsView, KeysAndClicksGoThroughEveryAvailability)
{
    LocalHttpServer server;
    server.route("/api/tags", ScriptedResponse::json(tags));
    // Declared before the model and the view, which are both built on it, so it is destroyed after
    // them.
    auto settings = Settings::inMemory();
    LocalServerOnDeviceModel model(*settings);
    model.setProbeTimeout(0.5);
    OnDeviceModelSettingsView view(*settings, model);
    view.resize(520, view.sizeHint().height());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    ASSERT_TRUE(waitForStatus(view, "Not enabled. Choose a local model server to proofread on this computer."));
    EXPECT_FALSE(view.modelMenu()->isEnabled());
    EXPECT_EQ(view.serverMenu()->currentText(), "None");

    // Ollama from the keyboard; the endpoint typed and confirmed with Return.
    view.serverMenu()->setFocus();
    // One step down from None. The setting is read right after the key without a wait, so the menu
    // has to store its choice while it handles the key.
    QTest::keyClick(view.serverMenu(), Qt::Key_Down);
    EXPECT_EQ(OnDeviceModelPreferences::server.value(*settings), "ollama");
    QTest::mouseClick(view.endpointField(), Qt::LeftButton);
    // Selecting everything first makes the typed address replace what the field holds instead of
    // being inserted into it.
    view.endpointField()->selectAll();
    QTest::keyClicks(view.endpointField(), server.baseAddress());
    QTest::keyClick(view.endpointField(), Qt::Key_Return);
    EXPECT_EQ(OnDeviceModelPreferences::endpoint.value(*settings), server.baseAddress());
    ASSERT_TRUE(waitForStatus(view, "Not enabled. Choose one of the server’s local models."));
    // Only the server's own models are offered.
    QStringList offered;
    for (int i = 0; i < view.modelMenu()->count(); ++i)
        offered << view.modelMenu()->itemText(i);
    // The first entry is a placeholder, so two local models make three entries.
    EXPECT_EQ(offered, QStringList({"Choose a model", "mistral:latest", "gemma3:4b"}));

    view.modelMenu()->setFocus();
    // From the placeholder at index 0, one step down reaches index 1, mistral:latest.
    QTest::keyClick(view.modelMenu(), Qt::Key_Down);
    EXPECT_EQ(OnDeviceModelPreferences::model.value(*settings), "mistral:latest");
    ASSERT_TRUE(waitForStatus(view, "Available: mistral:latest runs on this computer."));
    EXPECT_TRUE(model.isAvailable());

    // The server starts loading the model: Refresh asks again.
    server.route("/api/tags", ScriptedResponse::text("loading", 503));
    // The 503 route is set before the click, because the click sends the request. That answer
    // counts as not ready yet, which is a state apart from unavailable and from not enabled.
    QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForStatus(view, "The on-device model is still getting ready. Try again in a moment."));
    EXPECT_EQ(model.availability(), OnDeviceAvailability::notReady);

    // A model chosen elsewhere that only forwards to a cloud service.
    server.route("/api/tags", ScriptedResponse::json(tags));
    // Written straight to the settings, since the menu does not offer this name. The good list is
    // routed again first, so the status comes from the model and not from the 503. Nothing is
    // clicked: the view follows the changed setting.
    OnDeviceModelPreferences::model.setValue(*settings, "big:cloud");
    ASSERT_TRUE(waitForStatus(view, "Unavailable: this model is not one of the server’s local models."));

    // An endpoint off this computer is never asked.
    server.clear();
    QTest::mouseClick(view.endpointField(), Qt::LeftButton);
    view.endpointField()->selectAll();
    QTest::keyClicks(view.endpointField(), "http://192.168.1.20:11434");
    QTest::keyClick(view.endpointField(), Qt::Key_Return);
    ASSERT_TRUE(waitForStatus(view, "Unavailable: the endpoint must be a server on this computer (localhost)."));
    // Earlier steps did send requests here, so the zero depends on clearing the server before the
    // new address was typed.
    EXPECT_EQ(server.requests().size(), 0);

    // Back to None.
    view.serverMenu()->setFocus();
    // Home goes to the first entry whatever the current one is.
    QTest::keyClick(view.serverMenu(), Qt::Key_Home);
    EXPECT_EQ(OnDeviceModelPreferences::server.value(*settings), "");
    ASSERT_TRUE(waitForStatus(view, "Not enabled. Choose a local model server to proofread on this computer."));
    EXPECT_EQ(model.availability(), OnDeviceAvailability::notEnabled);
}

TEST(OnDeviceModelSettingsView, AModelListedWithoutASizeIsLeftOutAndTheNoteSaysWhy)
{
    LocalHttpServer server;
    // Covers each form an entry can take: a number as size, no size, a null size, and a cloud name
    // that has no size either.
    server.route("/api/tags", ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10},
        {"name":"llava:7b"},{"name":"phi3:mini","size":null},{"name":"big:cloud"}]})"));
    auto settings = Settings::inMemory();
    // Server and endpoint are stored before the model and the view are built, so the view starts
    // out configured and needs no keys.
    OnDeviceModelPreferences::server.setValue(*settings, "ollama");
    OnDeviceModelPreferences::endpoint.setValue(*settings, server.baseAddress());
    LocalServerOnDeviceModel model(*settings);
    model.setProbeTimeout(0.5);
    OnDeviceModelSettingsView view(*settings, model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(waitForStatus(view, "Not enabled. Choose one of the server’s local models."));
    QStringList offered;
    for (int i = 0; i < view.modelMenu()->count(); ++i)
        offered << view.modelMenu()->itemText(i);
    // A missing size and a null size are treated alike: both keep the model out of the menu.
    EXPECT_EQ(offered, QStringList({"Choose a model", "mistral:latest"}));
    // The cloud model forwards elsewhere by its name; the two without a size are named.
    ASSERT_TRUE(view.leftOutNote()->isVisible());
    // big:cloud has no size either but is not named here. The suggested command uses the first of
    // the names left out.
    EXPECT_EQ(view.leftOutNote()->text(),
              "Not offered: llava:7b, phi3:mini. Ollama lists these models without a size, so nothing shows that they "
              "are stored on this computer. To use one, run “ollama pull llava:7b” and press Refresh.");

    // Pulled since: Refresh offers it and the note goes.
    server.route("/api/tags", ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10},
        {"name":"llava:7b","size":4}]})"));
    QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
    // Waits for the menu entry and not for the status: no model is chosen before or after, so
    // waiting for the status text could succeed before the new answer is in. phi3:mini is absent
    // from this answer, which leaves the note nothing to name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.modelMenu()->findText("llava:7b") >= 0; }, 4000));
    EXPECT_FALSE(view.leftOutNote()->isVisible());
}

TEST(OnDeviceModelSettingsView, LooksRightInBothAppearances)
{
    LocalHttpServer server;
    server.route("/api/tags", ScriptedResponse::json(tags));
    auto settings = Settings::inMemory();
    OnDeviceModelPreferences::server.setValue(*settings, "ollama");
    OnDeviceModelPreferences::endpoint.setValue(*settings, server.baseAddress());
    OnDeviceModelPreferences::model.setValue(*settings, "mistral:latest");
    LocalServerOnDeviceModel model(*settings);
    // Finishes one probe before any view is built, so the pictures start from a model already
    // known to be available.
    QCoro::waitFor(model.probeAvailability());
    ASSERT_TRUE(model.isAvailable());
    const auto shots = test::shootInAppearances([&] {
        auto* view = new OnDeviceModelSettingsView(*settings, model);
        view->resize(520, view->sizeHint().height());
        return view;
    }, QSize(520, 200));
    EXPECT_NE(shots.light, shots.dark);
    // A colour fixed when the view was built would survive the switch and make these two pictures
    // differ.
    EXPECT_EQ(shots.switched, shots.dark);
    // Pictures are written only when the variable names a folder; unset and empty both skip this.
    if (const QByteArray folder = qgetenv("MIREFELL_SHOT_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(test::saveShots(shots, QString::fromLocal8Bit(folder), "ondevice-model-settings"));
    }
}

} // namespace
