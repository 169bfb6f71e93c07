#!/usr/bin/python3
# Copyright the RX4160A project contributors; licensed under the MIT licence.
"""The peer of the comparison: PyVISA with its pure-Python backend pyvisa-py (Debian packages
python3-pyvisa and python3-pyvisa-py) doing the work our driver does, on the same resource.

    pyvisa_peer.py <resource> query <runs>           "SAMP:COUN?" and "*ESR?", as one driver query
    pyvisa_peer.py <resource> fetch <runs> <count>   query_ascii_values("FETC?") of <count> readings

After two untimed runs, prints one line of JSON as rx_raw_client does."""

import json
import os
import sys
import time

import pyvisa

WARM_UP_RUNS = 2


def point_at_portmapper():
    """pyvisa-py asks the portmapper at the privileged port 111 for the VXI-11 service; the
    comparison serves it on a free port and names it here."""
    port = os.environ.get("RXBENCH_PORTMAPPER_PORT")
    if port:
        from pyvisa_py.protocols import rpc
        rpc.PMAP_PORT = int(port)


def open_instrument(resource):
    point_at_portmapper()
    manager = pyvisa.ResourceManager("@py")
    instrument = manager.open_resource(resource, open_timeout=5000)
    instrument.timeout = 5000
    instrument.read_termination = "\n"
    instrument.write_termination = "\n"
    return manager, instrument


def main(argv):
    if len(argv) < 4 or argv[2] not in ("query", "fetch") or (argv[2] == "fetch" and len(argv) < 5):
        sys.stderr.write(__doc__)
        return 1
    resource, work, runs = argv[1], argv[2], int(argv[3])
    count = int(argv[4]) if work == "fetch" else 0
    manager, instrument = open_instrument(resource)

    def query():
        instrument.query("SAMP:COUN?")
        instrument.query("*ESR?")

    def fetch():
        readings = instrument.query_ascii_values("FETC?")
        if len(readings) != count:
            raise RuntimeError("FETC? gave %d readings, not %d" % (len(readings), count))

    step = query if work == "query" else fetch
    times = []
    for run in range(-WARM_UP_RUNS, runs):
        start = time.perf_counter()
        step()
        if run >= 0:
            times.append((time.perf_counter() - start) * 1e6)
    instrument.close()
    manager.close()
    times.sort()
    print(json.dumps({"client": "pyvisa-py", "runs": runs, "median_us": round(times[runs // 2], 3),
                      "min_us": round(times[0], 3)}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
