#!/bin/sh
# Start-up of the real program under Xvfb over sheets of 10,000, 100,000 and 1,000,000 records
# (all in the current month): the time from Enter in the login window to the shown main window,
# and the program's resident memory once started.
#   bench/app/measure_startup_xvfb.sh <build folder> [display] [record counts...]
set -eu
build=$(cd "$1" && pwd)
display=${2:-:56}
shift $(( $# >= 2 ? 2 : 1 ))
counts=${*:-10000 100000 1000000}

Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
export DISPLAY="$display"

month=$(date +%-m)
year=$(date +%Y)
for count in $counts; do
  folder=$(mktemp -d)
  cp "$build/src/app/vornetic" "$folder/"
  # A sheet of five records with its remembered password, then the rest through the CLI.
  "$build/tests/app/screen_grab" demo "$folder" >/dev/null
  sqlcipher "$folder/lumosj.mdb" >/dev/null <<SQL
PRAGMA key = 'demo';
insert into [一月] ([姓名],[日期],[正班工时],[加班时长],[加班时间],[件数],[旷工天数],[迟到分钟],
  [请假时长],[请假时间],[年],[月],[日])
  with recursive n(i) as (select 6 union all select i + 1 from n where i < $count)
  select '员工' || i, '${year}年${month}月' || (i % 28 + 1) || '日', 8 + (i % 3) * 0.5,
    (i % 5) * 0.25, '18:00-19:30', i % 7, (i % 2) * 0.5, i % 11, (i % 4) * 0.25, '', $year,
    $month, i % 28 + 1 from n;
SQL
  "$folder/vornetic" >/dev/null 2>&1 &
  program=$!
  until xdotool search --name '管理员登录' >/dev/null 2>&1; do sleep 0.05; done
  sleep 0.5
  xdotool search --name '管理员登录' windowactivate --sync >/dev/null 2>&1 || true
  start=$(date +%s.%N)
  xdotool key Return
  until xdotool search --onlyvisible --name '员工Vornetic' >/dev/null 2>&1; do sleep 0.01; done
  shown=$(date +%s.%N)
  sleep 2
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$program/status")
  printf '%8d records: main window %.2f s after Enter, RSS %d MB\n' "$count" \
    "$(echo "$shown - $start" | bc)" $((rss / 1024))
  kill "$program"
  wait "$program" 2>/dev/null || true
  rm -rf "$folder"
done
