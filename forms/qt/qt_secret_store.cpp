#include "forms/qt/qt_secret_store.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>

namespace trolvane {

namespace {

const QString kService = QStringLiteral("Trolvane publishing");

// Runs a keyring job to its end; false when the keyring reported an error.
bool finish(QKeychain::Job& job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

}  // namespace

std::optional<std::string> QtSecretStore::read(const std::string& account) {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(QString::fromStdString(account));
    if (!finish(job))
        return std::nullopt;
    return job.textData().toStdString();
}

bool QtSecretStore::write(const std::string& account, const std::string& secret) {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(QString::fromStdString(account));
    job.setTextData(QString::fromStdString(secret));
    return finish(job);
}

}  // namespace trolvane
