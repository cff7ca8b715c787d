#pragma once
// An interstitial of the unit network, for one ad-unit id. Load it, wait for loaded, show it;
// a shown interstitial is used up until it is loaded again.
//
// Events come only from AdNetworks::update() (load results, the end of the show), from show()
// itself (opening, before show() returns), and from AdNetworks::closeShown()/clickShown().
// After destroy() or the handle's destruction no event reaches its listeners, even for a load
// still pending or an advert still on screen (the advert stays up until it ends).
#include <memory>
#include <string>

#include "engine/ads/ad_request.hpp"
#include "engine/ads/signal.hpp"

namespace eng::ads {

namespace detail {
class UnitBackend;
struct UnitAd;
}  // namespace detail

class UnitNetwork;

class InterstitialAd {
public:
    InterstitialAd(UnitNetwork& network, std::string adUnitId);
    ~InterstitialAd();  // destroys it
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    const std::string& adUnitId() const;
    // Starts a load; ignored while one is pending or while it is loaded.
    void loadAd(const AdRequest& request);
    bool isLoaded() const;
    bool isLoading() const;
    // Shows it if it is loaded and no other advert is on screen; fires opening before it returns.
    bool show();
    void destroy();
    bool isDestroyed() const;

    Signal<>& onLoaded();
    Signal<const std::string&>& onFailedToLoad();
    Signal<>& onOpening();
    Signal<>& onClosed();
    Signal<>& onLeftApplication();

private:
    std::string adUnitId_;
    std::weak_ptr<detail::UnitBackend> backend_;  // the network may go first
    std::shared_ptr<detail::UnitAd> ad_;
};

}  // namespace eng::ads
