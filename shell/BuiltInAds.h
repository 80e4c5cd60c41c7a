// The six sponsors the client ships with. Their banners ads\ad000.ad to
// ad005.ad are drawn from these same texts by tools/gen/make_ads.py, so a
// sponsor's picture and its balloon always agree.
#pragma once

struct BuiltInAd {
    const char* address;
    const char* text;  // "[title]\ntagline"
};

constexpr BuiltInAd kBuiltInAds[6] = {
    {"http://www.fragforge.example/", "[FragForge PCs]\nCustom rigs built to frag."},
    {"http://www.pixelpit.example/", "[Pixel Pit LAN]\nForty seats, one fat pipe."},
    {"http://www.lowping.example/", "[LowPing Net]\nDial-up that keeps you low."},
    {"http://www.railshot.example/", "[Railshot Gear]\nMice for the steady hand."},
    {"http://www.clanhall.example/", "[ClanHall]\nFree web pages for clans."},
    {"http://www.mapsmith.example/", "[MapSmith]\nFresh maps and mods monthly."},
};
