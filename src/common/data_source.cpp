/*
 * Keeps the links between viewers, a data source and its record set, and passes changes on to the
 * viewers. The links are plain pointers held at both ends, so each rebinding or destruction undoes
 * both. Pointers are updated before viewers are called, so a viewer that asks for DataSet() in a
 * callback gets the new state.
 */
#include "common/data_source.h"

#include <algorithm>

#include "common/record_set.h"

namespace vantrel {

TDataViewer::~TDataViewer() {
  if (source_ != nullptr) source_->RemoveViewer(this);
}

void TDataViewer::SetDataSource(TDataSource* source) {
  if (source != source_) {
    if (source_ != nullptr) source_->RemoveViewer(this);
    // Cleared before AddViewer, so if growing the list throws, the viewer is unbound and does not
    // point at a source that no longer lists it.
    source_ = nullptr;
    if (source != nullptr) source->AddViewer(this);
    source_ = source;
  }
  LayoutChanged();
}

TRecordSet* TDataViewer::DataSet() const { return source_ != nullptr ? source_->DataSet() : nullptr; }

TDataSource::~TDataSource() {
  if (dataSet_ != nullptr) dataSet_->DetachSource(this);
  dataSet_ = nullptr;
  // Viewers outliving their source show nothing from now on.
  const std::vector<TDataViewer*> viewers = std::move(viewers_);
  viewers_.clear();
  for (TDataViewer* viewer : viewers) {
    // Cleared first, so the viewer finds no record set in LayoutChanged and its destructor will
    // not call back into this source.
    viewer->source_ = nullptr;
    viewer->LayoutChanged();
  }
}

void TDataSource::SetDataSet(TRecordSet* dataSet) {
  if (dataSet != dataSet_) {
    if (dataSet_ != nullptr) dataSet_->DetachSource(this);
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) dataSet_->AttachSource(this);
  }
  // Also runs when the same record set is given again, which makes the viewers rebuild.
  NotifyViewers(TRecordSet::kLayout);
}

void TDataSource::AddViewer(TDataViewer* viewer) {
  if (std::find(viewers_.begin(), viewers_.end(), viewer) == viewers_.end()) viewers_.push_back(viewer);
}

void TDataSource::RemoveViewer(TDataViewer* viewer) { std::erase(viewers_, viewer); }

void TDataSource::NotifyViewers(unsigned change) {
  // A viewer may unbind itself or another viewer while being told; only viewers still
  // bound are called.
  const std::vector<TDataViewer*> snapshot = viewers_;
  for (TDataViewer* viewer : snapshot) {
    if (std::find(viewers_.begin(), viewers_.end(), viewer) == viewers_.end()) continue;
    // Only the widest change is reported: kLayout with kData gives one LayoutChanged and no
    // DataChanged.
    if ((change & TRecordSet::kLayout) != 0) {
      viewer->LayoutChanged();
    } else if ((change & TRecordSet::kData) != 0) {
      viewer->DataChanged();
    } else if ((change & TRecordSet::kMoved) != 0) {
      viewer->CurrentMoved();
    }
  }
}

// Drops the pointer without calling DetachSource, unlike SetDataSet, and then has the viewers
// rebuild with no record set.
void TDataSource::DataSetGone() {
  dataSet_ = nullptr;
  NotifyViewers(TRecordSet::kLayout);
}

}  // namespace vantrel
