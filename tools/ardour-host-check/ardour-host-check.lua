-- ardour-host-check.lua -- session script run by ardour-host-check.sh through ardour7-lua.
--
-- Builds one MIDI track per chain:
--   [note generator] [probe 0] [plug-in 1] [probe 1] ... [plug-in n] [probe n] [fader]
-- rolls the transport, reads the probes, then does a state round trip
-- (set parameters, save, close, reload, compare).
--
-- Input comes from environment variables (set by the shell script) and from the
-- chain file AHC_CHAINFILE, one plug-in per line:
--   track <TAB> position <TAB> VST3|LXVST <TAB> path-in-plugin-folder <TAB> selector <TAB> label
-- Results go to AHC_RESULTS, one per line:
--   kind <TAB> id <TAB> PASS|FAIL|SKIP|INFO <TAB> detail
-- This script never exits early on a plug-in problem; it reports it and goes on.

local function env (k, default)
	local v = os.getenv (k)
	if v == nil or v == "" then return default end
	return v
end

local WORK      = assert (env ("AHC_WORK"), "AHC_WORK not set")
local CHAINFILE      = env ("AHC_CHAINFILE", WORK .. "/chains.tsv")
local RESULTS   = env ("AHC_RESULTS", WORK .. "/results.tsv")
local RATE      = math.tointeger (tonumber (env ("AHC_RATE", "48000")))
local BUFFER    = math.tointeger (tonumber (env ("AHC_BUFFER", "512")))
local SECONDS   = tonumber (env ("AHC_SECONDS", "4"))
local BPM       = tonumber (env ("AHC_BPM", "120"))
local SEED      = math.tointeger (tonumber (env ("AHC_SEED", "1")))
local TOLERANCE = tonumber (env ("AHC_TOLERANCE", "0.001"))
local THRESHOLD = tonumber (env ("AHC_THRESHOLD", "-60"))
local EXPECT    = env ("AHC_EXPECT_AUDIO", "0") == "1"
local DO_STATE  = env ("AHC_STATE", "1") == "1"
local BYPASS_OK = env ("AHC_MIDI_BYPASS", "0") == "1"
local STRICT    = env ("AHC_STRICT_STATE", "0") == "1"
local SETTLE_US = 500000

local SESSION_DIR  = WORK .. "/session"
local SESSION_NAME = "hostcheck"
local NG = PBD.GroupControlDisposition.NoGroup
local TRS = ARDOUR.TransportRequestSource.TRS_UI

---------------------------------------------------------------------------
-- results

local rf = assert (io.open (RESULTS, "w"))
local function result (kind, id, status, detail)
	detail = tostring (detail or ""):gsub ("[\t\n]", " ")
	local line = string.format ("%s\t%s\t%s\t%s", kind, id, status, detail)
	rf:write (line, "\n")
	rf:flush ()
	print ("AHC " .. line)
end

local function sleep (seconds)
	local us = math.floor (seconds * 1000000)
	while us > 0 do
		local step = math.min (us, 100000)
		ARDOUR.LuaAPI.usleep (step)
		us = us - step
	end
end

local function db (lin)
	if lin == nil or lin <= 0 then return -math.huge end
	return 20 * math.log (lin, 10)
end

local function fmt_db (d)
	if d == -math.huge then return "-inf" end
	return string.format ("%.1f", d)
end

local function fmt_val (v)
	if v == nil then return "?" end
	return string.format ("%.6g", v)
end

---------------------------------------------------------------------------
-- read the chain file

local chains = {}  -- chains[t] = { name = "chainT", items = { {pos, ptype, path, sel, label}, ... } }
for line in io.lines (CHAINFILE) do
	local t, p, ty, path, sel, label = line:match ("^(%d+)\t(%d+)\t(%w+)\t([^\t]*)\t([^\t]*)\t([^\t]*)$")
	if t then
		t = math.tointeger (tonumber (t))
		p = math.tointeger (tonumber (p))
		chains[t] = chains[t] or { name = "chain" .. t, items = {} }
		chains[t].items[p] = {
			id    = t .. "." .. p,
			ptype = (ty == "VST3") and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST,
			tname = (ty == "VST3") and "VST3" or "VST2",
			path  = path,
			sel   = sel,
			label = label,
		}
	end
end
assert (#chains > 0, "no chains in " .. CHAINFILE)

---------------------------------------------------------------------------
-- engine and session

ARDOUR.config ():set_hide_dummy_backend (false)
ARDOUR.config ():set_plugin_path_vst3 (WORK .. "/plugins/vst3")
ARDOUR.config ():set_plugin_path_lxvst (WORK .. "/plugins/lxvst")
ARDOUR.config ():set_stop_at_session_end (false)
ARDOUR.config ():set_limit_n_automatables (0) -- default 512: expose every automatable parameter

local be = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (be, "cannot select Ardour's 'None (Dummy)' backend")
be:set_buffer_size (BUFFER)

assert (create_session (SESSION_DIR, SESSION_NAME, RATE), "create_session failed")
result ("info", "engine", "INFO", string.format ("%s, %d Hz, %d samples/period",
	AudioEngine:current_backend_name (), Session:nominal_sample_rate (), Session:get_block_size ()))

do -- tempo for plug-ins that follow the host
	local tm = Temporal.TempoMap.fetch_writable ()
	tm:set_tempo (Temporal.Tempo (BPM, BPM, 4), Temporal.timepos_t (0))
	Temporal.TempoMap.update (tm)
end

---------------------------------------------------------------------------
-- build the tracks

-- all plug-ins Ardour knows of the given type whose file lies at `path`
local function infos_for (it)
	local hits = {}
	for pi in ARDOUR.LuaAPI.list_plugins ():iter () do
		if pi.type == it.ptype then
			local match
			if it.ptype == ARDOUR.PluginType.VST3 then
				match = (pi.path == it.path) or (pi.path:sub (1, #it.path + 1) == it.path .. "/")
			else
				match = (pi.path == it.path)
			end
			if match then hits[#hits + 1] = pi end
		end
	end
	return hits
end

local midi1  = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local audio2 = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
local no_instrument = ARDOUR.LuaAPI.new_plugin_info ("-none-", ARDOUR.PluginType.Lua) -- empty pointer

local function new_helper (name)
	local p = ARDOUR.LuaAPI.new_plugin (Session, name, ARDOUR.PluginType.Lua, "")
	assert (not p:isnil (), "cannot create Lua DSP '" .. name .. "' (scripts folder not found?)")
	return p
end

for t, ch in ipairs (chains) do
	local tl = Session:new_midi_track (midi1, audio2, false, no_instrument, nil, nil, 1, ch.name,
	                                   ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	assert (tl:size () == 1, "cannot create MIDI track " .. ch.name)
	local tr = tl:front ()
	ch.route_name = tr:name ()
	tr:to_track ():monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, NG)
	tr:input ():disconnect_all (nil)

	local slot = 0
	local nplug = 0 -- plug-in inserts on the route so far (Lua helpers included)
	local function add (proc)
		local rv = tr:add_processor_by_index (proc, slot, nil, true)
		if rv == 0 then
			slot = slot + 1
			nplug = nplug + 1
			return true, nplug - 1
		end
		return false, rv
	end

	assert (add (new_helper ("HostCheck Note Generator")), "cannot add the note generator")
	local ok, _ = add (new_helper ("HostCheck Probe"))
	assert (ok, "cannot add probe")
	ch.probe_idx = { [0] = nplug - 1 }
	ch.gen_idx = 0
	ch.complete = true

	for p, it in ipairs (ch.items) do
		local why
		local hits = infos_for (it)
		local pick
		if it.sel ~= "" then
			for _, pi in ipairs (hits) do
				if pi.name == it.sel or pi.unique_id == it.sel then pick = pi break end
			end
			if not pick and #hits > 0 then
				local names = {}
				for _, pi in ipairs (hits) do names[#names + 1] = pi.name end
				why = "no plug-in named '" .. it.sel .. "' in this file (found: " .. table.concat (names, ", ") .. ")"
			end
		else
			pick = hits[1]
			if #hits > 1 then
				local names = {}
				for _, pi in ipairs (hits) do names[#names + 1] = pi.name end
				result ("info", it.id, "INFO", string.format ("file holds %d plug-ins (%s); using '%s' (choose with PATH#NAME)",
					#hits, table.concat (names, ", "), pick.name))
			end
		end
		if not pick and not why then
			why = "not in Ardour's plug-in list after scanning (scanner failed, VST ID clash, or wrong architecture)"
		end

		local proc
		if pick then
			it.name = pick.name
			it.unique_id = pick.unique_id
			proc = ARDOUR.LuaAPI.new_plugin (Session, pick.unique_id, pick.type, "")
			if proc:isnil () then
				why = "Ardour could not instantiate '" .. pick.name .. "'"
			else
				local got = proc:to_insert ():plugin (0):get_info ()
				if got.path ~= pick.path then
					why = string.format ("another file in this run has the same plug-in ID (%s) and Ardour, which identifies plug-ins by ID, loaded that one instead (%s); test such files in separate runs, or give them distinct IDs",
						pick.unique_id, got.path)
					proc = nil
				end
			end
		end
		if proc and not why then
			local okk, idx = add (proc)
			if not okk then
				why = "Ardour could not insert it into the track (I/O configuration rejected, code " .. tostring (idx) .. ")"
			else
				it.plug_idx = idx
				local pi = proc:to_insert ()
				local ins, outs = pi:natural_input_streams (), pi:natural_output_streams ()
				it.midi_in, it.midi_out = ins:n_midi (), outs:n_midi ()
				it.audio_in, it.audio_out = ins:n_audio (), outs:n_audio ()
				result ("load", it.id, "PASS", string.format ("%s (%s) audio %d/%d midi %d/%d",
					pick.name, it.tname, it.audio_in, it.audio_out, it.midi_in, it.midi_out))
			end
		end
		if why then
			ch.complete = false
			result ("load", it.id, "FAIL", why)
		end

		-- probe after every chain position (also after a failed one, to keep the layout simple)
		local okp = add (new_helper ("HostCheck Probe"))
		assert (okp, "cannot add probe")
		ch.probe_idx[p] = nplug - 1
		-- Ardour routes MIDI around a plug-in without MIDI output ("MIDI bypass").
		-- Block that unless this is the last plug-in, so each plug-in only
		-- receives MIDI its predecessor actually produced.
		it.blocked = false
		if p < #ch.items and not BYPASS_OK and (it.plug_idx == nil or it.midi_out == 0) then
			local probe = tr:nth_plugin (ch.probe_idx[p])
			ARDOUR.LuaAPI.set_processor_param (probe, 0, 1)
			it.blocked = true
		end
	end
	tr = nil
	tl = nil
end

---------------------------------------------------------------------------
-- run: roll the transport, read the probes

local function probe_data (route, idx)
	local proc = route:nth_plugin (idx)
	if proc:isnil () then return nil end
	local shm = proc:to_insert ():plugin (0):to_luaproc ():shmem ()
	local f = shm:to_float (0):array ()
	local d = shm:to_int (0):array ()
	return { peak = f[1], nonfinite = d[2], midi = d[3], noteon = d[4], blocked = d[5], cycles = d[6], channels = d[7] }
end

Session:request_roll (TRS)
local waited = 0
while not Session:transport_rolling () and waited < 50 do ARDOUR.LuaAPI.usleep (100000); waited = waited + 1 end
local t0 = Session:transport_sample ()
sleep (SECONDS)
local rolled = (Session:transport_sample () - t0) / Session:nominal_sample_rate ()
Session:request_stop (false, false, TRS)
waited = 0
while Session:transport_rolling () and waited < 50 do ARDOUR.LuaAPI.usleep (100000); waited = waited + 1 end
sleep (0.3)
result ("info", "transport", "INFO", string.format ("rolled %.2f s at %g BPM", rolled, BPM))

for t, ch in ipairs (chains) do
	local route = Session:route_by_name (ch.route_name)
	local gen = route:nth_plugin (ch.gen_idx):to_insert ():plugin (0):to_luaproc ():shmem ():to_int (0):array ()
	local gen_on = gen[1]
	local final = probe_data (route, ch.probe_idx[#ch.items])
	local path = { string.format ("generator sent %d note-ons", gen_on) }
	local inactive = {}
	for p, it in ipairs (ch.items) do
		local pd = probe_data (route, ch.probe_idx[p])
		local label = string.format ("%d %s", p, it.name or it.label)
		if it.plug_idx then
			local proc = route:nth_plugin (it.plug_idx)
			if not proc:active () then inactive[#inactive + 1] = label end
		end
		if p < #ch.items then
			if it.blocked then
				if it.plug_idx then
					path[#path + 1] = string.format ("[%s] has no MIDI output: 0 note-ons passed on (%d events blocked)", label, pd.blocked)
				else
					path[#path + 1] = string.format ("[%s] not loaded", label)
				end
			else
				path[#path + 1] = string.format ("[%s] passed on %d note-ons", label, pd.noteon)
			end
		else
			path[#path + 1] = string.format ("[%s] out: %d audio ch, %d MIDI events", label, pd.channels, pd.midi)
		end
	end
	local peak_db = db (final.peak)
	local summary = string.format ("peak %s dBFS; %s", fmt_db (peak_db), table.concat (path, " -> "))
	if final.nonfinite > 0 then
		summary = summary .. string.format ("; %d non-finite (NaN/Inf) samples", final.nonfinite)
	end
	if #inactive > 0 then
		summary = summary .. "; deactivated by Ardour after a processing error: " .. table.concat (inactive, ", ")
	end
	result ("info", tostring (t), "INFO", summary)
	if EXPECT then
		local why = {}
		if not ch.complete then why[#why + 1] = "chain incomplete (a plug-in did not load)" end
		if not (peak_db > THRESHOLD) then why[#why + 1] = string.format ("silent: peak %s dBFS <= %g dBFS", fmt_db (peak_db), THRESHOLD) end
		if final.nonfinite > 0 then why[#why + 1] = string.format ("%d NaN/Inf samples", final.nonfinite) end
		if #inactive > 0 then why[#why + 1] = "plug-in deactivated: " .. table.concat (inactive, ", ") end
		if final.cycles == 0 then why[#why + 1] = "track was never processed while rolling" end
		if #why == 0 then
			result ("audio", tostring (t), "PASS", string.format ("peak %s dBFS", fmt_db (peak_db)))
		else
			result ("audio", tostring (t), "FAIL", table.concat (why, "; ") .. " | " .. table.concat (path, " -> "))
		end
	end
end

---------------------------------------------------------------------------
-- state round trip

-- deterministic PRNG (Park-Miller, integer arithmetic, same on every machine)
local rng_state = ((SEED * 1103515245 + 12345) % 2147483646) + 1
local function rnd ()
	rng_state = (rng_state * 48271) % 2147483647
	return (rng_state - 1) / 2147483646 -- [0, 1]
end
for _ = 1, 16 do rnd () end -- let small seeds spread out

local function round (x) return math.floor (x + 0.5) end

-- copy what we need: the descriptor belongs to the control and dies with the session
local function copy_desc (d)
	local c = {
		lower = d.lower, upper = d.upper, normal = d.normal, toggled = d.toggled,
		rangesteps = d.rangesteps, integer_step = d.integer_step,
	}
	c.range = c.upper - c.lower
	if c.range == 0 then c.range = 1 end
	return c
end

-- number of discrete positions the plug-in declared to Ardour (0 = continuous)
local function n_steps (d)
	if d.toggled then return 2 end
	if d.rangesteps and d.rangesteps >= 2 then return math.floor (d.rangesteps + 0.5) end
	if d.integer_step then
		local n = round (math.abs (d.upper - d.lower)) + 1
		if n >= 2 and n <= 65536 then return n end
	end
	return 0
end

local function norm (d, v) return (v - d.lower) / d.range end

local function step_of (d, n, v)
	local x = norm (d, v)
	if d.toggled then return (x > 0.5) and 1 or 0 end
	return round (x * (n - 1))
end

-- A value away from the default. Discrete: any other step. Continuous: from the
-- fifth of the range at the far end from the default, so that even a parameter
-- that is secretly discrete (steps not declared to the host, e.g. a JUCE bool in
-- VST2) lands on a different step than its default.
local function pick_value (d)
	local n = n_steps (d)
	if n >= 2 then
		local kdef = math.max (0, math.min (n - 1, step_of (d, n, d.normal)))
		local k = math.min (n - 2, math.floor (rnd () * (n - 1)))
		if k >= kdef then k = k + 1 end
		return d.lower + k * d.range / (n - 1), n
	end
	local u = rnd () * 0.2
	if norm (d, d.normal) < 0.5 then u = 1 - u end
	return d.lower + u * d.range, 0
end

-- Compare the value read back before saving with the one after reloading.
-- Returns true/false and, for a match by quantisation, the number of steps.
local MAX_GRID = math.max (2, math.min (1000, math.ceil (0.5 / math.max (TOLERANCE, 0.0005)) + 1))
local function restored (d, n, before, after)
	if n >= 2 then return step_of (d, n, before) == step_of (d, n, after) end
	local tol = TOLERANCE * math.abs (d.range) + 1e-9
	if math.abs (after - before) <= tol then return true end
	-- back at the default: not restored, whatever the grid
	if math.abs (after - d.normal) <= tol then return false end
	-- Steps the plug-in did not declare (JUCE bools in VST2, JUCE VST3 floats with
	-- an interval, ...): the host's raw value was kept until saving and the
	-- reloaded value is the grid point k/(N-1) it rounds (or truncates) to, and
	-- that point is not the default's.
	local a, b, u0 = norm (d, after), norm (d, before), norm (d, d.normal)
	for N = 2, MAX_GRID do
		local g = N - 1
		local k = round (a * g)
		if math.abs (a * g - k) <= 1e-4 then
			if round (b * g) == k and round (u0 * g) ~= k then return true, N end
			if math.floor (b * g + 1e-6) == k and math.floor (u0 * g + 1e-6) ~= k then return true, N end
		end
	end
	return false
end

local function automatable_params (proc)
	local auto = proc:to_automatable ()
	local np = proc:to_insert ():plugin (0):parameter_count ()
	local list = {}
	for prm in auto:all_automatable_params ():iter () do
		if prm:type () == ARDOUR.AutomationType.PluginAutomation and prm:id () < np then
			list[#list + 1] = prm:id ()
		end
	end
	table.sort (list)
	return list
end

local function pctl (proc, id)
	return proc:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, id), false)
end

local function list_some (t, max)
	max = max or 5
	local s = table.concat (t, ", ", 1, math.min (#t, max))
	if #t > max then s = s .. ", ..." end
	return s
end

local saved = {} -- saved[t][p] = { params = { {id, name, d, n, old, want, before} ... }, skipped = {...} }

if DO_STATE then
	for t, ch in ipairs (chains) do
		saved[t] = {}
		local route = Session:route_by_name (ch.route_name)
		for p, it in ipairs (ch.items) do
			if it.plug_idx then
				local proc = route:nth_plugin (it.plug_idx)
				local pi = proc:to_insert ()
				local rec = { params = {}, skipped = {} }
				for _, id in ipairs (automatable_params (proc)) do
					local ac = pctl (proc, id)
					local d = copy_desc (ac:desc ())
					local old = ac:get_value ()
					local want, n = pick_value (d)
					local enabled = pi:enabled ()
					ac:set_value (want, NG)
					if pi:enabled () ~= enabled then
						-- this is the plug-in's own bypass parameter, which Ardour maps onto
						-- its processor on/off switch: not plug-in state, leave it alone
						ac:set_value (old, NG)
						rec.skipped[#rec.skipped + 1] = ac:name () .. " (the bypass switch)"
					else
						rec.params[#rec.params + 1] = { id = id, name = ac:name (), d = d, n = n, old = old, want = want }
					end
				end
				saved[t][p] = rec
			end
		end
	end

	sleep (SETTLE_US / 1000000) -- let the engine deliver the changes to the plug-ins' processors

	for t, ch in ipairs (chains) do
		local route = Session:route_by_name (ch.route_name)
		for p, it in ipairs (ch.items) do
			local rec = saved[t][p]
			if rec then
				local proc = route:nth_plugin (it.plug_idx)
				for _, prm in ipairs (rec.params) do
					prm.before = pctl (proc, prm.id):get_value ()
				end
			end
		end
	end

	Session:save_state ("", false, false, false, false, false)
end

collectgarbage ()
close_session ()

-- --strict-state: on load Ardour first applies its own copy of every parameter
-- value (the <Controllable value=...> nodes) and then the plug-in's state on top.
-- A plug-in that ignores its state then still looks restored. Remove Ardour's
-- copy for the VST2/VST3 plug-ins so that only the plug-in's own state counts.
local function strip_host_values (file)
	local fh = assert (io.open (file, "r"))
	local out, inside, n = {}, false, 0
	for line in fh:lines () do
		if line:match ("^%s*<Processor ") then
			inside = (line:match (' type="lxvst"') or line:match (' type="vst3"')) and true or false
		elseif line:match ("^%s*</Processor>") then
			inside = false
		elseif inside and line:match ("^%s*<Controllable ") then
			local l, c = line:gsub (' value="[^"]*"', "")
			line, n = l, n + c
		end
		out[#out + 1] = line
	end
	fh:close ()
	fh = assert (io.open (file, "w"))
	fh:write (table.concat (out, "\n"), "\n")
	fh:close ()
	return n
end

if DO_STATE and STRICT then
	local n = strip_host_values (SESSION_DIR .. "/" .. SESSION_NAME .. ".ardour")
	result ("info", "state", "INFO", string.format ("strict: removed Ardour's own copy of %d parameter values from the session file", n))
end

if DO_STATE then
	assert (load_session (SESSION_DIR, SESSION_NAME), "load_session failed")
	sleep (SETTLE_US / 1000000)
	for t, ch in ipairs (chains) do
		local route = Session:route_by_name (ch.route_name)
		for p, it in ipairs (ch.items) do
			local rec = saved[t][p]
			local id = it.id
			if not rec then
				result ("state", id, "SKIP", "plug-in did not load")
			elseif route:isnil () then
				result ("state", id, "FAIL", "track " .. ch.route_name .. " missing after reload")
			else
				local proc = route:nth_plugin (it.plug_idx)
				local pi = (not proc:isnil ()) and proc:to_insert () or nil
				if pi == nil or pi:isnil () or pi:plugin (0):isnil () or pi:plugin (0):unique_id () ~= it.unique_id then
					result ("state", id, "FAIL", "plug-in not restored in the reloaded session (missing or replaced by a stub)")
				elseif #rec.params == 0 then
					local note = (#rec.skipped > 0) and (" besides " .. table.concat (rec.skipped, ", ")) or ""
					result ("state", id, "SKIP", string.format ("Ardour exposes no automatable parameters%s (the plug-in has %d parameters; VST2: effCanBeAutomated, VST3: kCanAutomate)",
						note, pi:plugin (0):parameter_count ()))
				else
					local bad, unchanged, quantised = {}, {}, {}
					for _, prm in ipairs (rec.params) do
						local d = prm.d
						prm.after = pctl (proc, prm.id):get_value ()
						if math.abs (prm.before - prm.old) <= TOLERANCE * math.abs (d.range) + 1e-9
						   and math.abs (prm.want - prm.old) > TOLERANCE * math.abs (d.range) then
							unchanged[#unchanged + 1] = prm.name
						end
						local ok, N = restored (d, prm.n, prm.before, prm.after)
						prm.verdict = ok and (N and ("ok, on a grid of " .. N .. " steps") or "ok") or "DIFFERS"
						if not ok then
							bad[#bad + 1] = string.format ("%s: set %s, before save %s, after reload %s%s", prm.name,
								fmt_val (prm.want), fmt_val (prm.before), fmt_val (prm.after),
								(prm.n >= 2) and string.format (" (%d steps)", prm.n) or "")
						elseif N then
							quantised[#quantised + 1] = prm.name
						end
					end
					local extra = ""
					if #quantised > 0 then
						extra = extra .. string.format ("; %d matched only after quantising (steps not declared to the host): %s",
							#quantised, list_some (quantised))
					end
					if #unchanged > 0 then
						extra = extra .. string.format ("; %d ignored the value the host set: %s", #unchanged, list_some (unchanged))
					end
					if #rec.skipped > 0 then extra = extra .. "; not tested: " .. table.concat (rec.skipped, ", ") end
					if #bad == 0 then
						result ("state", id, "PASS", string.format ("%d/%d parameters restored%s", #rec.params, #rec.params, extra))
					else
						result ("state", id, "FAIL", string.format ("%d of %d parameters differ after reload: %s%s",
							#bad, #rec.params, table.concat (bad, "; ", 1, math.min (#bad, 5)) .. ((#bad > 5) and "; ..." or ""), extra))
					end
					for _, prm in ipairs (rec.params) do
						print (string.format ("AHC-PARAM %s #%d %-24s steps=%d default=%s set=%s before=%s after=%s %s", id, prm.id,
							prm.name, prm.n, fmt_val (prm.d.normal), fmt_val (prm.want), fmt_val (prm.before), fmt_val (prm.after), prm.verdict))
					end
				end
			end
		end
	end
	collectgarbage ()
	close_session ()
end

result ("done", "DONE", "INFO", "")
rf:close ()
print ("DONE")
