/*
 * Keeps connection profiles in the application's settings, one subgroup per site, and finds them
 * again by name or by server. Each lookup opens the settings anew, so nothing is cached between
 * calls. Find goes by the encoded group name, while FindServer walks List and compares addresses.
 * Save also records the site as last used in a key outside the group; LastUsed resolves that key
 * through Find, and Remove clears it when it names the removed site.
 */
#include "components/filelink/SiteProfiles.h"

#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace {
const QString kGroup = QStringLiteral("Sites");
// Outside the group of sites, so no site name can collide with it.
const QString kLastUsed = QStringLiteral("LastSite");

// Site names are the user's words; QSettings reads '/' and '\' in a group name as nesting.
QString GroupOf(const QString& name) {
    // "work/blog" becomes the single group "work%2Fblog". The plain name is stored as a value
    // inside the group, so nothing has to decode this.
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString ProtocolName(Protocol protocol) {
    switch (protocol) {
    case Protocol::Ftp:
        return QStringLiteral("ftp");
    case Protocol::Ftps:
        return QStringLiteral("ftps");
    case Protocol::Sftp:
        return QStringLiteral("sftp");
    }
    return QStringLiteral("ftp");
}

// Other text, including the empty string of a missing key, reads as FTP.
Protocol ProtocolFrom(const QString& name) {
    if (name == QLatin1String("ftps")) return Protocol::Ftps;
    if (name == QLatin1String("sftp")) return Protocol::Sftp;
    return Protocol::Ftp;
}

// Reads the profile in the settings' current group.
SiteProfile ReadProfile(const QSettings& s) {
    SiteProfile p;
    p.name = s.value(QStringLiteral("name")).toString();
    p.address.protocol = ProtocolFrom(s.value(QStringLiteral("protocol")).toString());
    p.address.host = s.value(QStringLiteral("host")).toString().toStdString();
    p.address.port = s.value(QStringLiteral("port"), 0).toInt();
    p.address.user = s.value(QStringLiteral("user")).toString().toStdString();
    p.address.startFolder =
        s.value(QStringLiteral("startFolder"), QStringLiteral("/")).toString().toStdString();
    p.privateKeyFile = s.value(QStringLiteral("privateKeyFile")).toString();
    p.rememberPassword = s.value(QStringLiteral("rememberPassword"), false).toBool();
    return p;
}

void WriteProfile(QSettings& s, const SiteProfile& p) {
    s.setValue(QStringLiteral("name"), p.name);
    s.setValue(QStringLiteral("protocol"), ProtocolName(p.address.protocol));
    s.setValue(QStringLiteral("host"), QString::fromStdString(p.address.host));
    s.setValue(QStringLiteral("port"), p.address.port);
    s.setValue(QStringLiteral("user"), QString::fromStdString(p.address.user));
    s.setValue(QStringLiteral("startFolder"), QString::fromStdString(p.address.startFolder));
    s.setValue(QStringLiteral("privateKeyFile"), p.privateKeyFile);
    s.setValue(QStringLiteral("rememberPassword"), p.rememberPassword);
}

// Ports are compared by their effective value, so addresses whose port fields differ still match
// when both lead to the same port. The start folder plays no part.
bool SameServer(const ServerAddress& a, const ServerAddress& b) {
    return a.protocol == b.protocol && a.host == b.host && a.user == b.user &&
           a.EffectivePort() == b.EffectivePort();
}
}  // namespace

SiteProfiles::SiteProfiles(AppSettings settings) : mSettings(std::move(settings)) {}

std::vector<SiteProfile> SiteProfiles::List() const {
    const auto s = mSettings.Open();
    s->beginGroup(kGroup);
    std::vector<SiteProfile> out;
    for (const QString& group : s->childGroups()) {
        s->beginGroup(group);
        out.push_back(ReadProfile(*s));
        // Without this the next beginGroup would nest inside the current one.
        s->endGroup();
    }
    std::sort(out.begin(), out.end(), [](const SiteProfile& a, const SiteProfile& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return out;
}

std::optional<SiteProfile> SiteProfiles::Find(const QString& name) const {
    const auto s = mSettings.Open();
    s->beginGroup(kGroup);
    if (name.isEmpty() || !s->childGroups().contains(GroupOf(name))) return std::nullopt;
    s->beginGroup(GroupOf(name));
    return ReadProfile(*s);
}

// When several profiles share a server, the first in List's name order is returned.
std::optional<SiteProfile> SiteProfiles::FindServer(const ServerAddress& address) const {
    for (const SiteProfile& p : List())
        if (SameServer(p.address, address)) return p;
    return std::nullopt;
}

void SiteProfiles::Save(const SiteProfile& profile) {
    const auto s = mSettings.Open();
    s->beginGroup(kGroup);
    s->remove(GroupOf(profile.name));  // no key of an older version of the profile survives
    s->beginGroup(GroupOf(profile.name));
    WriteProfile(*s, profile);
    s->endGroup();
    s->endGroup();
    // Written after both groups are closed; inside them the key would land under Sites, where
    // LastUsed does not look.
    s->setValue(kLastUsed, profile.name);
}

void SiteProfiles::Remove(const QString& name) {
    const auto s = mSettings.Open();
    s->beginGroup(kGroup);
    s->remove(GroupOf(name));
    s->endGroup();
    if (s->value(kLastUsed).toString() == name) s->remove(kLastUsed);
}

std::optional<SiteProfile> SiteProfiles::LastUsed() const {
    const auto s = mSettings.Open();
    // With no key stored the name is empty, and Find answers nothing for that.
    return Find(s->value(kLastUsed).toString());
}

void SiteProfiles::MarkUsed(const QString& name) {
    // A name without a saved profile leaves the key untouched.
    if (Find(name)) mSettings.Open()->setValue(kLastUsed, name);
}

// The name and rememberPassword are left out, as neither changes how the connection is made.
bool SiteProfiles::SameSettings(const SiteProfile& a, const SiteProfile& b) {
    return SameServer(a.address, b.address) && a.address.startFolder == b.address.startFolder &&
           a.privateKeyFile == b.privateKeyFile;
}
