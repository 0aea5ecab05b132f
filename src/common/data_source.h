#pragma once

// A data source joins viewers (grids) to one record set and can be re-pointed at another
// record set at once. Viewers, data sources and record sets only point at each other;
// whichever is destroyed first unhooks itself, so no side is left dangling.
//
// Not thread-safe: all of this lives on the user-interface thread.

#include <vector>

namespace vantrel {

class TDataSource;
class TRecordSet;

// What a grid implements to follow a record set. The calls come after the change, so a
// viewer may read the record set (RecordCount, RecNo, CellText) from inside them; a viewer
// must not throw from them.
class TDataViewer {
 public:
  TDataViewer() = default;
  TDataViewer(const TDataViewer&) = delete;
  TDataViewer& operator=(const TDataViewer&) = delete;

  // Binds to `source` (nullptr unbinds) and calls LayoutChanged at once.
  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return source_; }
  TRecordSet* DataSet() const;  // the record set shown, or nullptr

  // Rows, values, filter or order changed: redraw the rows.
  virtual void DataChanged() {}
  // Only the current row moved.
  virtual void CurrentMoved() {}
  // Fields, open state or the record set itself changed: rebuild columns, then redraw.
  virtual void LayoutChanged() {}

 protected:
  virtual ~TDataViewer();

 private:
  friend class TDataSource;
  TDataSource* source_ = nullptr;
};

class TDataSource {
 public:
  TDataSource() = default;
  explicit TDataSource(TRecordSet* dataSet) { SetDataSet(dataSet); }
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  // Re-points the source; every viewer hears LayoutChanged at once.
  void SetDataSet(TRecordSet* dataSet);
  TRecordSet* DataSet() const { return dataSet_; }
  const std::vector<TDataViewer*>& Viewers() const { return viewers_; }

 private:
  friend class TDataViewer;
  friend class TRecordSet;

  void AddViewer(TDataViewer* viewer);
  void RemoveViewer(TDataViewer* viewer);
  void NotifyViewers(unsigned change);  // TRecordSet::Change bits
  void DataSetGone();

  TRecordSet* dataSet_ = nullptr;
  std::vector<TDataViewer*> viewers_;  // not owned
};

}  // namespace vantrel
