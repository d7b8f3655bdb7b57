#!/usr/bin/env python3
"""Watches the SNMP requests between a station and its agents on the loopback
interface, from outside both, and times every answer.

    snmpwatch.py <seconds> <station port> <agent port> <time-out s>

Captures (as root, a packet socket on lo) for `seconds`, then waits `time-out`
more seconds for the last answers, and prints one JSON object: the requests the
station sent in the period, how many were answered within the time-out, late
or never (time-outs on the wire), per agent address the least and most requests
and time-outs, the latency percentiles, the objects requested with their counts,
and the packets the kernel dropped (non-zero means the counts are short).
A request is matched to its answer by agent address and request id.
"""
import json
import socket
import struct
import sys
import time

PACKET_IGNORE_OUTGOING = 23
PACKET_STATISTICS = 6
SOL_PACKET = 263
ETH_P_IP = 0x0800


def length(d, p):
    n = d[p]
    if n < 0x80:
        return n, p + 1
    k = n & 0x7F
    if k == 0 or k > 4:
        raise ValueError
    return int.from_bytes(d[p + 1:p + 1 + k], "big"), p + 1 + k


def tlv(d, p):
    tag = d[p]
    n, q = length(d, p + 1)
    return tag, q, q + n


def oid_text(b):
    arcs, v = [], 0
    for x in b:
        v = (v << 7) | (x & 0x7F)
        if not x & 0x80:
            arcs.append(v)
            v = 0
    if not arcs:
        return ""
    first = [min(arcs[0] // 40, 2), arcs[0] - 40 * min(arcs[0] // 40, 2)]
    return "." + ".".join(str(a) for a in first + arcs[1:])


def parse(d):
    """(pdu tag, request id, first OID) of an SNMP message, or None."""
    try:
        tag, p, end = tlv(d, 0)
        if tag != 0x30:
            return None
        _, _, p = tlv(d, p)            # version
        _, _, p = tlv(d, p)            # community
        pdu, p, _ = tlv(d, p)
        tag, q, p = tlv(d, p)          # request id
        if tag != 0x02:
            return None
        rid = int.from_bytes(d[q:p], "big", signed=True)
        _, _, p = tlv(d, p)            # error status
        _, _, p = tlv(d, p)            # error index
        _, p, _ = tlv(d, p)            # the bindings
        _, p, _ = tlv(d, p)            # the first binding
        tag, q, p = tlv(d, p)
        return pdu, rid, oid_text(d[q:p]) if tag == 0x06 else ""
    except (IndexError, ValueError):
        return None


def percentile(sorted_values, f):
    if not sorted_values:
        return 0.0
    return sorted_values[min(len(sorted_values) - 1, int(len(sorted_values) * f))]


def main():
    seconds, station_port, agent_port, timeout = float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), \
        float(sys.argv[4])
    seconds = max(1.0, min(600.0, seconds))
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_IP))
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 << 20)
    try:
        s.setsockopt(SOL_PACKET, PACKET_IGNORE_OUTGOING, 1)
    except OSError:
        pass
    s.bind(("lo", ETH_P_IP))
    s.settimeout(0.2)
    pending = {}          # (agent, id) -> (time sent, oid)
    sent = {}             # agent -> requests in the period
    timeouts = {}         # agent -> requests not answered within the time-out
    late = 0
    latencies = []
    oids = {}
    start = time.monotonic()
    stop_sending = start + seconds
    end = stop_sending + timeout
    print("watching", flush=True)
    while True:
        now = time.monotonic()
        if now >= end:
            break
        try:
            data, addr = s.recvfrom(2048)
        except socket.timeout:
            continue
        if addr[2] == socket.PACKET_OUTGOING:
            continue
        now = time.monotonic()
        ip = data[14:]
        if len(ip) < 28 or ip[9] != 17:
            continue
        ihl = (ip[0] & 0x0F) * 4
        sport, dport = struct.unpack("!HH", ip[ihl:ihl + 4])
        payload = ip[ihl + 8:]
        if sport == station_port and dport == agent_port:
            if now >= stop_sending:
                continue
            m = parse(payload)
            if not m or m[0] != 0xA0:
                continue
            agent = socket.inet_ntoa(ip[16:20])
            pending[(agent, m[1])] = (now, m[2])
            sent[agent] = sent.get(agent, 0) + 1
            oids[m[2]] = oids.get(m[2], 0) + 1
        elif sport == agent_port and dport == station_port:
            m = parse(payload)
            if not m or m[0] != 0xA2:
                continue
            agent = socket.inet_ntoa(ip[12:16])
            got = pending.pop((agent, m[1]), None)
            if got is None:
                continue
            wait = now - got[0]
            latencies.append(wait)
            if wait > timeout:
                late += 1
                timeouts[agent] = timeouts.get(agent, 0) + 1
    for (agent, _), _ in pending.items():
        timeouts[agent] = timeouts.get(agent, 0) + 1
    stats = s.getsockopt(SOL_PACKET, PACKET_STATISTICS, 8)
    packets, drops = struct.unpack("II", stats)
    latencies.sort()
    counts = sorted(sent.values())
    out = {
        "seconds": seconds,
        "agents": len(sent),
        "requests": sum(counts),
        "answered": len(latencies),
        "late": late,
        "unanswered": len(pending),
        "timeouts": sum(timeouts.values()),
        "agents_with_timeouts": len(timeouts),
        "min_requests_per_agent": counts[0] if counts else 0,
        "max_requests_per_agent": counts[-1] if counts else 0,
        "latency_ms_p50": 1000 * percentile(latencies, 0.5),
        "latency_ms_p99": 1000 * percentile(latencies, 0.99),
        "latency_ms_max": 1000 * (latencies[-1] if latencies else 0),
        "oids": oids,
        "kernel_drops": drops,
    }
    print(json.dumps(out), flush=True)


if __name__ == "__main__":
    main()
