/// Newspapers and magazines. Subscriptions and downloads need an engine that was started with Init_Magazines. See
/// bookshelf.h for the rules that all functions share.
#pragma once

#include <bookshelf/records.h>

extern "C" {

/// Lists the subscriptions with their issues, and raises Magazines. Unless `storedOnly`, they are first brought up to
/// date from their providers.
bs::dll::Handle bs_getSubscribedMagazines(bool storedOnly);

/// Lists what a provider offers in a category, and raises Magazines.
bs::dll::Handle bs_getMagazines(const bs::dll::ContentProvider* provider, const bs::dll::Category* category);

/// The list of either request; null when it is empty.
bs::dll::Magazine* bs_getMagazinesResult(bs::dll::Handle handle);

/// Both update the record's `subscribed`. Unsubscribing deletes the magazine's issues, and is false for a subscription
/// that the library imposes.
bool bs_subscribe(bs::dll::Magazine* magazine);
bool bs_unsubscribe(bs::dll::Magazine* magazine);

/// Requests an issue's details and locations, and raises IssueInfo.
bs::dll::Handle bs_getIssueInfo(const bs::dll::Magazine* magazine, const bs::dll::Issue* issue);
bs::dll::Issue* bs_getIssueInfoResult(bs::dll::Handle handle);

/// Downloads one of an issue's locations. Raises IssueDownload before it returns and at every change. Null while
/// another issue is being downloaded.
bs::dll::IssueDownload* bs_downloadIssue(const bs::dll::Magazine* magazine, const bs::dll::Issue* issue,
                                         const bs::dll::Location* location);

/// Notes that an issue is being read now.
bool bs_logReadIssue(const bs::dll::Magazine* magazine, const bs::dll::Issue* issue);
}
