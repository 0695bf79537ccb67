/*
 * Lets the author pick a local model server, its endpoint and one of its models, and shows whether
 * that choice can be used. A change by the author goes first to the settings and then to the model
 * object through setChoice(). The model answers with choiceChanged and probed, and both lead to
 * refresh(), which redraws the controls from the model's choice, not from what was typed or
 * clicked. Two flags steer this: m_refreshing keeps a redraw from being taken for an edit, and
 * m_probing holds the "Checking" text until an answer arrives.
 */
#include "views/settings/OnDeviceModelSettingsView.h"

#include "platform/Settings.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/preferences/OnDeviceModelPreferences.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace mirefell {

using ai::LocalServerOnDeviceModel;
using ServerKind = LocalServerOnDeviceModel::ServerKind;

namespace {

// Null when the shared on-device model is of another class, so callers must check the result.
ai::LocalServerOnDeviceModel* sharedLocalServerOnDeviceModel()
{
    return qobject_cast<LocalServerOnDeviceModel*>(&OnDeviceModel::shared());
}

// Maps a row of the server menu to its kind, so the order must match the addItem() calls in
// build(): row 1 is Ollama in both. A row without an entry here is ignored by chooseServer().
const ServerKind onDeviceServerOrder[] = {ServerKind::none, ServerKind::ollama, ServerKind::openAICompatibleLocal};

} // namespace

// Falls back to a model of its own when the shared one is not a local server model, so
// m_modelObject is set before build() connects to it.
OnDeviceModelSettingsView::OnDeviceModelSettingsView(QWidget* parent)
    : QWidget(parent), m_settings(Settings::standard())
{
    m_modelObject = sharedLocalServerOnDeviceModel();
    if (!m_modelObject) {
        m_ownModel = std::make_unique<LocalServerOnDeviceModel>(m_settings);
        m_modelObject = m_ownModel.get();
    }
    build();
}

// The view keeps only a reference and a plain pointer, so the settings and the model must outlive
// it.
OnDeviceModelSettingsView::OnDeviceModelSettingsView(Settings& settings, LocalServerOnDeviceModel& model, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_modelObject(&model)
{
    build();
}

// Defined here because the header only forward-declares the model class, and unique_ptr needs the
// complete type to delete it.
OnDeviceModelSettingsView::~OnDeviceModelSettingsView() = default;

QString OnDeviceModelSettingsView::statusText(const LocalServerOnDeviceModel& model)
{
    using Reason = LocalServerOnDeviceModel::Reason;
    // There is no default case, so compilers that check enum switches can point out a new Reason
    // without a text. The empty string after the switch covers a value outside the enum.
    switch (model.reason()) {
    case Reason::none:
        return tr("Available: %1 runs on this computer.").arg(model.choice().model);
    case Reason::noServer:
        return tr("Not enabled. Choose a local model server to proofread on this computer.");
    case Reason::noModel:
        return tr("Not enabled. Choose one of the server’s local models.");
    case Reason::loading:
        return tr("The on-device model is still getting ready. Try again in a moment.");
    case Reason::notLoopback:
        return tr("Unavailable: the endpoint must be a server on this computer (localhost).");
    case Reason::noAnswer:
        return tr("Unavailable: no local model server answers at this endpoint.");
    case Reason::redirected:
        return tr("Unavailable: the server redirected the request elsewhere, so nothing was sent.");
    case Reason::modelNotLocal:
        return tr("Unavailable: this model is not one of the server’s local models.");
    }
    return {};
}

void OnDeviceModelSettingsView::build()
{
    setObjectName(QStringLiteral("OnDeviceModelSettingsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    m_server = new QComboBox(this);
    m_server->addItem(tr("None"));
    m_server->addItem(tr("Ollama"));
    m_server->addItem(tr("OpenAI-compatible local server"));
    m_server->setAccessibleName(tr("Server"));
    form->addRow(tr("Server:"), m_server);

    m_endpoint = new QLineEdit(this);
    m_endpoint->setAccessibleName(tr("Endpoint"));
    form->addRow(tr("Endpoint:"), m_endpoint);

    auto* modelRow = new QHBoxLayout;
    m_model = new QComboBox(this);
    m_model->setAccessibleName(tr("Model"));
    m_model->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_model->setMinimumContentsLength(18);
    m_refresh = new QPushButton(tr("Refresh"), this);
    m_refresh->setToolTip(tr("Ask the server again for its local models"));
    modelRow->addWidget(m_model, 1);
    modelRow->addWidget(m_refresh);
    form->addRow(tr("Model:"), modelRow);
    column->addLayout(form);

    m_status = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    m_status->setWordWrap(true);
    m_status->setAccessibleName(tr("Status"));
    column->addWidget(m_status);
    m_leftOut = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    m_leftOut->setObjectName(QStringLiteral("modelsLeftOut"));
    m_leftOut->setWordWrap(true);
    m_leftOut->hide();
    column->addWidget(m_leftOut);
    auto* note = new ThemeLabel(tr("Only a server on this computer and its local models are used; nothing is downloaded."),
                                AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    // activated comes only from the author's own pick, not from setCurrentIndex(), so redrawing
    // the menus in refresh() writes no settings.
    connect(m_server, qOverload<int>(&QComboBox::activated), this, &OnDeviceModelSettingsView::chooseServer);
    connect(m_endpoint, &QLineEdit::editingFinished, this, &OnDeviceModelSettingsView::commitEndpoint);
    connect(m_model, qOverload<int>(&QComboBox::activated), this, &OnDeviceModelSettingsView::chooseModel);
    connect(m_refresh, &QPushButton::clicked, this, &OnDeviceModelSettingsView::probe);
    connect(m_modelObject, &LocalServerOnDeviceModel::probed, this, [this] {
        m_probing = false;
        refresh();
    });
    // A new choice makes the old status stale, so "Checking the server…" stands until probed
    // clears the flag. With no server chosen, refresh() ignores the flag.
    connect(m_modelObject, &OnDeviceModel::choiceChanged, this, [this] {
        m_probing = true;
        refresh();
    });
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (OnDeviceModelPreferences::server.is(key) || OnDeviceModelPreferences::endpoint.is(key)
            || OnDeviceModelPreferences::model.is(key))
            refresh();
    });
    refresh();
}

void OnDeviceModelSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Quietly: the last status stands until the answer replaces it.
    m_modelObject->probeAvailability();
}

// Unlike showEvent(), an explicit Refresh shows the checking text first, then asks the server.
void OnDeviceModelSettingsView::probe()
{
    m_probing = true;
    refresh();
    m_modelObject->probeAvailability();
}

void OnDeviceModelSettingsView::refresh()
{
    m_refreshing = true;
    const auto& choice = m_modelObject->choice();
    for (int i = 0; i < int(std::size(onDeviceServerOrder)); ++i)
        if (onDeviceServerOrder[i] == choice.server)
            m_server->setCurrentIndex(i);
    const bool hasServer = choice.server != ServerKind::none;
    // Leaves the field alone while the author is typing, since a probe may finish in the middle of
    // an edit.
    if (!m_endpoint->hasFocus())
        m_endpoint->setText(choice.endpoint);
    m_endpoint->setPlaceholderText(LocalServerOnDeviceModel::defaultEndpoint(choice.server));
    m_endpoint->setEnabled(hasServer);

    QStringList models = m_modelObject->localModels();
    // Keeps the chosen model in the menu even when the server does not list it: choice "a" with
    // local models "b" and "c" gives a, b, c.
    if (!choice.model.isEmpty() && !models.contains(choice.model))
        models.prepend(choice.model);
    m_model->clear();
    if (choice.model.isEmpty())
        m_model->addItem(tr("Choose a model"), QString());
    for (const QString& name : models)
        m_model->addItem(name, name);
    m_model->setCurrentIndex(std::max(0, m_model->findData(choice.model)));
    m_model->setEnabled(hasServer);
    m_refresh->setEnabled(hasServer);

    m_status->setText(m_probing && hasServer ? tr("Checking the server…") : statusText(*m_modelObject));
    const QStringList& leftOut = m_modelObject->modelsWithoutSize();
    // The five values go into one arg() call, so a "%1" inside a model name is not replaced in
    // turn. For "a" and "b" it names "a, b", uses the plural words and suggests pulling "a", the
    // first. front() is reached only when the list has an entry.
    m_leftOut->setText(leftOut.isEmpty()
                           ? QString()
                           : tr("Not offered: %1. Ollama lists %2 without a size, so nothing shows that %3 stored on "
                                "this computer. To use %4, run “ollama pull %5” and press Refresh.")
                                 .arg(leftOut.join(QStringLiteral(", ")),
                                      leftOut.size() == 1 ? tr("this model") : tr("these models"),
                                      leftOut.size() == 1 ? tr("it is") : tr("they are"),
                                      leftOut.size() == 1 ? tr("it") : tr("one"), leftOut.front()));
    m_leftOut->setVisible(hasServer && !m_probing && !leftOut.isEmpty());
    m_refreshing = false;
}

void OnDeviceModelSettingsView::chooseServer(int index)
{
    if (m_refreshing || index < 0 || index >= int(std::size(onDeviceServerOrder)))
        return;
    const ServerKind kind = onDeviceServerOrder[index];
    OnDeviceModelPreferences::server.setValue(m_settings, LocalServerOnDeviceModel::toRaw(kind));
    // Another server has other models.
    if (kind != m_modelObject->choice().server)
        OnDeviceModelPreferences::model.setValue(m_settings, QString());
    m_modelObject->setChoice({kind, m_modelObject->choice().endpoint, QString()});
}

void OnDeviceModelSettingsView::commitEndpoint()
{
    if (m_refreshing)
        return;
    const QString endpoint = m_endpoint->text().trimmed();
    // editingFinished also comes when focus leaves an unchanged field; stopping here avoids a
    // needless write and probe.
    if (endpoint == m_modelObject->choice().endpoint)
        return;
    OnDeviceModelPreferences::endpoint.setValue(m_settings, endpoint);
    auto choice = m_modelObject->choice();
    choice.endpoint = endpoint;
    m_modelObject->setChoice(choice);
}

void OnDeviceModelSettingsView::chooseModel(int index)
{
    if (m_refreshing || index < 0)
        return;
    // Read before the setting is written: that write can trigger refresh(), which clears and
    // refills the menu, so the index might then point at another row.
    const QString name = m_model->itemData(index).toString();
    OnDeviceModelPreferences::model.setValue(m_settings, name);
    // A copy with one field changed, so the server and endpoint stay as they are.
    auto choice = m_modelObject->choice();
    choice.model = name;
    m_modelObject->setChoice(choice);
}

} // namespace mirefell
