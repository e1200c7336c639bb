/*
 * Turns the keyring's asynchronous jobs into plain calls: a job is set up on the stack, and finish
 * runs it under a local event loop until it reports. Timers and user input are still handled
 * during the wait, so the program can call in here again before the first call returns.
 */
#include "forms/qt/qt_secret_store.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>

namespace trolvane {

namespace {

const QString kService = QStringLiteral("Trolvane publishing");

// Runs a keyring job to its end; what the keyring said.
QKeychain::Error finish(QKeychain::Job& job) {
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error();
}

}  // namespace

std::optional<std::string> QtSecretStore::read(const std::string& account) {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(QString::fromStdString(account));
    // A missing entry and a refusal look the same to the caller.
    if (finish(job) != QKeychain::NoError)
        return std::nullopt;
    return job.textData().toStdString();
}

bool QtSecretStore::available() {
    if (!m_available) {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(QStringLiteral("trolvane keyring question"));
        // A keyring that answers, even with a refusal to open, is there.
        const QKeychain::Error said = finish(job);
        // The answer, no as well as yes, is kept for this object's life.
        m_available = said == QKeychain::NoError || said == QKeychain::EntryNotFound ||
                      said == QKeychain::AccessDenied;
    }
    return *m_available;
}

bool QtSecretStore::write(const std::string& account, const std::string& secret) {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(QString::fromStdString(account));
    job.setTextData(QString::fromStdString(secret));
    return finish(job) == QKeychain::NoError;
}

}  // namespace trolvane
