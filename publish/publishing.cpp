/*
 * Fills one static table with the functions linked into the program and returns the same table on
 * each call; systemKeyring is null in it, so a caller must test that entry before calling it.
 */
#include "publish/publishing.h"

namespace trolvane::publish {

const Publishing& linkedPublishing() {
    static const Publishing table{
        .parseTarget = parseTarget,
        .accountOf = accountOf,
        .plainFtpTargets = plainFtpTargets,
        .startPublish = startPublish,
        .problemText = problemText,
        .scriptsProbeText = scriptsProbeText,
        .faultText = faultText,
        .actionWord = actionWord,
        .checkLiveShop = checkLiveShop,
        .liveFaultText = liveFaultText,
        .rememberedPlaces = rememberedPlaces,
        .rememberPlaces = rememberPlaces,
        .systemKeyring = nullptr,
    };
    return table;
}

}  // namespace trolvane::publish
