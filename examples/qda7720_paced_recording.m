% qda7720_paced_recording.m - a gap-free recording at the module's pace.
%
% Writes a rack file whose [rack] section asks for the module's own pace
% (pace = realtime), opens the module, and records 16 inputs at the default
% 20 kHz span (51200 samples/s each) in 8192-sample blocks for 60 seconds
% (375 blocks), each read waiting for its block. At the end it checks that
% every block number from 1 to the last arrived, in order, and that the
% module reported no lost data.
%
% Runs unchanged in GNU Octave and in MATLAB, with the plug-in's folder on
% the path (or run from a source tree with a build in build/):
%
%   octave-cli examples/qda7720_paced_recording.m [seconds]
%
% QDA7720_SECONDS sets a shorter or longer recording (default 60).

if exist('qda7720', 'file') ~= 3
  bin = getenv('QDA7720_BIN');
  if isempty(bin)
    bin = fullfile(fileparts(fileparts(mfilename('fullpath'))), 'build', 'bin');
  end
  addpath(bin);
end
seconds = 60;
if ~isempty(getenv('QDA7720_SECONDS'))
  seconds = str2double(getenv('QDA7720_SECONDS'));
end

rack = [tempname() '.ini'];
fid = fopen(rack, 'w');
fprintf(fid, '[rack]\npace = realtime\n\n[module 8]\ninputs = 16\nsources = 2\n');
fclose(fid);
setenv('QDA7720_SIM_CONFIG', rack);
[st, h] = qda7720('init', 'VXI0::8::INSTR', 1, 1);
setenv('QDA7720_SIM_CONFIG', '');
delete(rack);
if st ~= 0
  error('init failed with status %d', st);
end

blocksize = 8192;
[st, g] = qda7720('createChannelGroup', h, 16, int32(1:16));
st = qda7720('setBlocksize', h, g, blocksize);
st = qda7720('setActive', h, 4097, 'CHANNEL_ON');
st = qda7720('initMeasure', h, g);
[st, span] = qda7720('getSpan', h, g);
fs = 2.56 * span;
blocks = ceil(seconds * fs / blocksize);
fprintf('recording %d blocks of 16 x %d samples at %g samples/s (%.1f s)\n', ...
        blocks, blocksize, fs, blocks * blocksize / fs);

numbers = zeros(1, blocks, 'int32');
rms_values = zeros(1, blocks);
for b = 1:blocks
  [st, x, n] = qda7720('readFloat64Data', h, g, 'TIME_DATA', 16 * blocksize, 'WAIT_FLAG');
  if st ~= 0
    error('block %d: readFloat64Data returned %d', b, st);
  end
  [st, t1, t2, t3, t4, info, numbers(b), t5, t6] = qda7720('readTrailerData', h);
  rms_values(b) = sqrt(mean(x(1:blocksize) .^ 2));
end
[st, warnings, pending] = qda7720('getMeasWarning', h, g, 32);
st = qda7720('close', h);

missing = setdiff(1:blocks, double(numbers));
fprintf('blocks received: %d, first %d, last %d, missing %d, warnings %d\n', ...
        numel(numbers), numbers(1), numbers(end), numel(missing), pending);
fprintf('input 1 RMS: %.4f V (mean over the blocks)\n', mean(rms_values));
if ~isempty(missing) || any(diff(double(numbers)) ~= 1) || pending ~= 0
  error('the recording has gaps');
end
fprintf('every block present: the recording is gap-free\n');
