#pragma once
// Provides the worldbuilding templates: all of them, those of a category or genre, one by id, and
// a case-insensitive search over names, descriptions and tags. Reads the resource folder
// ":/WorldbuildingTemplates" afresh on every full load, guided by its "manifest.json" when that
// reads, else by scanning the folder; unreadable documents are skipped, and when nothing reads
// the four built-in templates stand in, so a full load always yields at least one template.
// Every template read is remembered by id, so a lookup by id can be answered without reading.
//
// Threads: every operation runs on the loader's own worker thread, one at a time in the order
// the calls were made, and returns at once with a QFuture of its answer. Reading and decoding
// the documents therefore never blocks the caller's thread; a caller on the GUI thread awaits
// the future (co_await with QCoro, or a QFutureWatcher), a test may simply take its result().
// The cache and the manifest are touched only on that thread.

#include "models/worldbuilding/WorldbuildingTemplate.h"
#include "platform/Expected.h"
#include "services/story/TemplateLoaderError.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// Named only: the callers that wait on the answers include <QFuture> (or QCoro's qcorofuture.h).
template <typename T>
class QFuture;
class QThreadPool;

namespace mirefell {

class TemplateLoader {
public:
    template <class T>
    using Result = Expected<T, TemplateLoaderError>;
    using Templates = std::vector<WorldbuildingTemplate>;

    static inline const QString resourceFolder = QStringLiteral(":/WorldbuildingTemplates");

    // `folder` is the resource folder; tests point it at a folder of their own.
    explicit TemplateLoader(QString folder = resourceFolder);
    // Waits for the calls still queued.
    ~TemplateLoader();
    TemplateLoader(const TemplateLoader&) = delete;
    TemplateLoader& operator=(const TemplateLoader&) = delete;

    // The one loader of the process, made on first use and kept until the process ends.
    static TemplateLoader& shared();

    QFuture<Result<Templates>> loadAllTemplates();
    QFuture<Result<Templates>> templates(TemplateCategory category);
    QFuture<Result<Templates>> templates(const QString& genre);
    QFuture<Result<std::optional<WorldbuildingTemplate>>> templateWithId(const QString& id);
    QFuture<Result<Templates>> searchTemplates(const QString& query);

    static Templates builtInTemplates();

    // What the loader holds once the calls before have run (tests).
    QFuture<std::optional<TemplateManifest>> manifest();
    QFuture<std::size_t> cachedTemplateCount();

private:
    // Touched only on the worker thread.
    struct State {
        QString folder;
        std::map<QString, WorldbuildingTemplate> cache;
        std::optional<TemplateManifest> manifest;

        Templates loadAll();
        Templates loadBundledTemplates();
        Templates loadAllTemplateFiles() const;
        std::optional<WorldbuildingTemplate> templateWithId(const QString& id);
    };

    std::unique_ptr<State> m_state;
    std::unique_ptr<QThreadPool> m_worker;
};

} // namespace mirefell
