/*
 * Checks addresses and records outgoing messages: send appends to an in-memory list and, when a
 * folder is set, also writes one file per message. One mutex covers the list, the counter and the
 * file writing.
 */
#include "store/mail_outbox.h"

#include <algorithm>

#include "store/secrets.h"

#include <fstream>

namespace DevServer {

bool isPlainMailAddress(const std::string& address)
{
    if (address.empty() || address.size() > 254 || std::count(address.begin(), address.end(), '@') != 1) return false;
    return address.find_first_of(" \t\r\n,;<>\"") == std::string::npos && address.front() != '@' && address.back() != '@';
}

std::filesystem::path MailOutbox::send(const Mail& mail)
{
    std::lock_guard lock(mutex_);
    sent_.push_back(mail);
    if (folder_.empty()) return {};
    namespace fs = std::filesystem;
    fs::create_directories(folder_);
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
    // The counter starts over with each MailOutbox, so the id is added to tell apart files left by
    // earlier runs.
    const fs::path file = folder_ / ("mail-" + std::to_string(++counter_) + "-" + Secrets::newId() + ".eml");
    {
        std::ofstream out(file, std::ios::binary);
        out << "To: " << mail.to << "\r\nSubject: " << mail.subject << "\r\n\r\n" << mail.text << "\r\n";
    }
    // The block above has closed the stream by now, so the text is written out before the mode is
    // set.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    return file;
}

std::vector<Mail> MailOutbox::sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

} // namespace DevServer
